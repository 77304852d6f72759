#include "client/transport/channels/remote_control_channel.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "client/media/input/rc_keyboard_event.h"
#include "client/media/input/rc_mouse_event.h"
#include "client/media/input/rc_paste_event.h"
#include "client/media/input/rc_shell_event.h"
#include "client/media/input/rc_text_event.h"
#include "client/transport/channels/recording_channel_delegates.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using Json = platform::socketio::Json;

// Describes every call as one short text, so a table can say what a message must produce.
class RemoteControlChannelRecordingDelegate final : public RemoteControlChannelDelegate {
 public:
  void executeCommand(std::shared_ptr<ExecutableEvent> event) override {
    if (auto* paste = dynamic_cast<RCPasteEvent*>(event.get()))
      calls.push_back("paste:" + paste->string);
    else if (auto* text = dynamic_cast<RCTextEvent*>(event.get()))
      calls.push_back("text:" + text->string);
    else if (auto* shell = dynamic_cast<RCShellEvent*>(event.get())) {
      calls.push_back("shell:" + shell->command + "|" + shell->cli + "|" + shell->role + "|" +
                      (shell->keepTerminal ? "keep" : "plain"));
      shells.push_back(std::static_pointer_cast<RCShellEvent>(event));
    } else
      calls.push_back("command?");
  }
  void executeSessionAwareCommand(RemoteRestartCommand command) override {
    calls.push_back("restart:" + command.command + "|" + (command.keepTerminal ? "keep" : "plain"));
  }
  void executeMouseEvent(std::shared_ptr<ExecutableMouseEvent> event) override {
    std::ostringstream out;
    auto* mouse = dynamic_cast<RCMouseEvent*>(event.get());
    if (auto* wheel = dynamic_cast<RCMouseWheelEvent*>(event.get()))
      out << "wheel(" << wheel->x << "," << wheel->y << "," << wheel->dx << "," << wheel->dy << ")";
    else if (dynamic_cast<RCMouseMoveEvent*>(event.get()))
      out << "move";
    else if (dynamic_cast<RCMouseLeftDraggedEvent*>(event.get()))
      out << "drag";
    else if (dynamic_cast<RCMouseLeftDownEvent*>(event.get()))
      out << "leftdown";
    else if (dynamic_cast<RCMouseLeftUpEvent*>(event.get()))
      out << "leftup";
    else if (dynamic_cast<RCMouseLeftDoubleClickEvent*>(event.get()))
      out << "leftdouble";
    else if (dynamic_cast<RCMouseRightDownEvent*>(event.get()))
      out << "rightdown";
    else if (dynamic_cast<RCMouseRightUpEvent*>(event.get()))
      out << "rightup";
    else if (dynamic_cast<RCMouseMiddleDownEvent*>(event.get()))
      out << "middledown";
    else if (dynamic_cast<RCMouseMiddleUpEvent*>(event.get()))
      out << "middleup";
    if (mouse && !dynamic_cast<RCMouseWheelEvent*>(event.get()))
      out << "(" << mouse->x << "," << mouse->y << ")";
    calls.push_back(out.str());
  }
  void executeKeyboardEvent(std::shared_ptr<RCKeyboardEvent> event) override {
    const bool down = dynamic_cast<RCKeyDownEvent*>(event.get()) != nullptr;
    calls.push_back(std::string(down ? "keydown(" : "keyup(") + std::to_string(event->code) + "," +
                    event->key + ")" + (event->delegate.expired() ? "" : "+delegate"));
  }
  void clearModifiers() override { calls.push_back("clearModifiers"); }
  RemoteShellEnvironment shellEnvironment() override { return {}; }

  std::vector<std::string> calls;
  std::vector<std::shared_ptr<RCShellEvent>> shells;
};

struct Fixture {
  Fixture() { channel->setDelegate(delegate); }
  std::vector<std::string> send(const std::vector<std::string>& messages) {
    for (const auto& message : messages)
      channel->pubEventHandler(Json::parse(message), {});
    return delegate->calls;
  }
  std::shared_ptr<RemoteControlChannel> channel =
      std::make_shared<RemoteControlChannel>(std::weak_ptr<ServiceProvider>());
  std::shared_ptr<RemoteControlChannelRecordingDelegate> delegate =
      std::make_shared<RemoteControlChannelRecordingDelegate>();
};

struct Case {
  const char* what;
  std::vector<std::string> messages;
  std::vector<std::string> calls;
};

TEST(RemoteControlChannelTest, MessagesBecomeTheirEventsInOrder) {
  const std::vector<Case> cases = {
      {"paste and text",
       {R"(["rc", {"value": "pw"}, "paste"])", R"(["rc", {"value": "héllo"}, "text"])"},
       {"paste:pw", "text:héllo"}},
      {"every pointer kind",
       {R"(["rc", {"value": {"ev": "mousemove", "x": 1, "y": 2.5}}, "k"])",
        R"(["rc", {"value": {"ev": "rightmousedown", "x": 3, "y": 4}}, "k"])",
        R"(["rc", {"value": {"ev": "rightmouseup", "x": 3, "y": 4}}, "k"])",
        R"(["rc", {"value": {"ev": "middlemousedown", "x": 5, "y": 6}}, "k"])",
        R"(["rc", {"value": {"ev": "middlemouseup", "x": 5, "y": 6}}, "k"])"},
       {"move(1,2.5)", "rightdown(3,4)", "rightup(3,4)", "middledown(5,6)", "middleup(5,6)"}},
      {"a left press makes moves drags until the release",
       {R"(["rc", {"value": {"ev": "leftmousedown", "x": 1, "y": 1}}, "k"])",
        R"(["rc", {"value": {"ev": "mousemove", "x": 2, "y": 2}}, "k"])",
        R"(["rc", {"value": {"ev": "leftmouseup", "x": 3, "y": 3}}, "k"])",
        R"(["rc", {"value": {"ev": "mousemove", "x": 4, "y": 4}}, "k"])"},
       {"leftdown(1,1)", "drag(2,2)", "leftup(3,3)", "move(4,4)"}},
      {"a double click ends the drag, a right press starts none",
       {R"(["rc", {"value": {"ev": "leftmousedown", "x": 1, "y": 1}}, "k"])",
        R"(["rc", {"value": {"ev": "leftdblclick", "x": 1, "y": 1}}, "k"])",
        R"(["rc", {"value": {"ev": "rightmousedown", "x": 2, "y": 2}}, "k"])",
        R"(["rc", {"value": {"ev": "mousemove", "x": 3, "y": 3}}, "k"])"},
       {"leftdown(1,1)", "leftdouble(1,1)", "rightdown(2,2)", "move(3,3)"}},
      {"a press without a position changes no drag state",
       {R"(["rc", {"value": {"ev": "leftmousedown", "x": 1}}, "k"])",
        R"(["rc", {"value": {"ev": "mousemove", "x": 2, "y": 2}}, "k"])"},
       {"move(2,2)"}},
      {"wheel deltas are negated and rounded half away from zero",
       {R"(["rc", {"value": {"ev": "wheel", "x": 1, "y": 2, "dx": 2.5, "dy": -0.4}}, "k"])",
        R"(["rc", {"value": {"ev": "wheel", "x": 1, "y": 2, "dx": -2.5, "dy": 7}}, "k"])",
        R"(["rc", {"value": {"ev": "wheel", "x": 1, "y": 2, "dx": 0.5, "dy": -1.5}}, "k"])"},
       {"wheel(1,2,-3,0)", "wheel(1,2,3,-7)", "wheel(1,2,-1,2)"}},
      {"wheel messages with a missing, mistyped or too large delta",
       {R"(["rc", {"value": {"ev": "wheel", "x": 1, "y": 2, "dx": 1}}, "k"])",
        R"(["rc", {"value": {"ev": "wheel", "x": 1, "y": 2, "dx": "1", "dy": 1}}, "k"])",
        R"(["rc", {"value": {"ev": "wheel", "dx": 1, "dy": 1}}, "k"])",
        R"(["rc", {"value": {"ev": "wheel", "x": 1, "y": 2, "dx": 1e19, "dy": 1}}, "k"])",
        R"(["rc", {"value": {"ev": "wheel", "x": 1, "y": 2, "dx": -9223372036854775808, "dy": 1}}, "k"])",
        R"(["rc", {"value": {"ev": "wheel", "x": 1, "y": 2, "dx": -1e18, "dy": 0}}, "k"])"},
       {"wheel(1,2,1000000000000000000,0)"}},
      {"keys need an integer code and a string key",
       {R"(["rc", {"value": {"ev": "keydown", "kc": 65, "k": "a"}}, "k"])",
        R"(["rc", {"value": {"ev": "keyup", "kc": 65, "k": "a"}}, "k"])",
        R"(["rc", {"value": {"ev": "keydown", "k": "a"}}, "k"])",
        R"(["rc", {"value": {"ev": "keydown", "kc": 65.5, "k": "a"}}, "k"])",
        R"(["rc", {"value": {"ev": "keydown", "kc": 65, "k": 1}}, "k"])",
        R"(["rc", {"value": {"ev": "keydown", "kc": 99999999999, "k": "Shift"}}, "k"])"},
       {"keydown(65,a)", "keyup(65,a)", "keydown(2147483647,Shift)"}},
      {"unknown kinds and mistyped positions make nothing",
       {R"(["rc", {"value": {"ev": "tripleclick", "x": 1, "y": 1}}, "k"])",
        R"(["rc", {"value": {"ev": "MouseMove", "x": 1, "y": 1}}, "k"])",
        R"(["rc", {"value": {"ev": "mousemove", "x": "1", "y": 1}}, "k"])",
        R"(["rc", {"value": {"ev": "mousemove", "x": true, "y": 1}}, "k"])",
        R"(["rc", {"value": {"ev": 3, "x": 1, "y": 1}}, "k"])"},
       {}},
      {"a command with shutdown restarts, any other runs in the shell",
       {R"(["rc", {"value": {"command": "sudo shutdown -r now 'pw'"}}, "k"])",
        R"(["rc", {"value": {"command": "ls -l", "cli": "bash", "role": "admin", "keepterminal": true}}, "k"])",
        R"(["rc", {"value": {"command": "top", "cli": 1, "keepterminal": "yes"}}, "k"])",
        R"(["rc", {"value": {"command": "Shutdown", "keepterminal": true}}, "k"])",
        R"(["rc", {"value": {"command": 42}}, "k"])"},
       {"restart:sudo shutdown -r now 'pw'|plain", "shell:ls -l|bash|admin|keep", "shell:top|||plain",
        "shell:Shutdown|||keep"}},
      {"an item may carry a command and input; the command goes first",
       {R"(["rc", {"value": {"command": "x shutdown", "ev": "keyup", "kc": 1, "k": "b"}}, "k"])",
        R"(["rc", {"value": {"command": "echo", "ev": "mousemove", "x": 0, "y": 0}}, "k"])"},
       {"restart:x shutdown|plain", "keyup(1,b)", "shell:echo|||plain", "move(0,0)"}},
      {"a paste key with a dictionary value is input",
       {R"(["rc", {"value": {"ev": "keydown", "kc": 2, "k": "c"}}, "paste"])"},
       {"keydown(2,c)"}},
      {"focus false clears the held modifiers, true does nothing",
       {R"(["rc", {"value": true}, "focus"])", R"(["rc", {"value": false}, "focus"])",
        R"(["rc", {"value": 0}, "focus"])"},
       {"clearModifiers"}},
      {"a string value ends the event after its own part",
       {R"(["rc", {"value": "hi"}, {"value": {"ev": "mousemove", "x": 1, "y": 1}}, "text"])"},
       {"text:hi"}},
      {"an item without a dictionary value ends the event",
       {R"(["rc", {"other": 1}, {"value": {"ev": "mousemove", "x": 1, "y": 1}}, "k"])",
        R"(["rc", {"value": [1]}, {"value": {"ev": "mousemove", "x": 1, "y": 1}}, "k"])"},
       {}},
      {"items are handled in order and plain arguments skipped",
       {R"(["rc", 7, {"value": {"ev": "mousemove", "x": 1, "y": 1}}, null,
           {"value": {"ev": "keydown", "kc": 3, "k": "d"}}, "k"])"},
       {"move(1,1)", "keydown(3,d)"}},
      {"a message whose last argument is no key is ignored whole",
       {R"(["rc", {"value": "hi"}])", R"(["rc", {"value": {"ev": "mousemove", "x": 1, "y": 1}}, 5])", R"([])",
        R"({"value": "hi"})", R"("text")"},
       {}},
  };
  for (const auto& c : cases) {
    Fixture fixture;
    EXPECT_EQ(fixture.send(c.messages), c.calls) << c.what;
  }
}

TEST(RemoteControlChannelTest, ShellCommandsGetAFreshIdAndEmptyCaptures) {
  Fixture fixture;
  fixture.send(
      {R"(["rc", {"value": {"command": "ls"}}, "k"])", R"(["rc", {"value": {"command": "ls"}}, "k"])"});
  ASSERT_EQ(fixture.delegate->shells.size(), 2u);
  const auto& first = *fixture.delegate->shells[0];
  EXPECT_TRUE(first.capturedStandardOutput.empty());
  EXPECT_TRUE(first.capturedStandardError.empty());
  EXPECT_EQ(first.commandId.size(), 36u);
  EXPECT_EQ(first.commandId, [&] {
    std::string upper = first.commandId;
    for (auto& c : upper)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
  }());
  EXPECT_NE(first.commandId, fixture.delegate->shells[1]->commandId);
}

TEST(RemoteControlChannelTest, WithoutADelegateEventsAreDroppedButTheDragStateFollows) {
  auto channel = std::make_shared<RemoteControlChannel>(std::weak_ptr<ServiceProvider>());
  test::LogCapture log;
  channel->pubEventHandler(Json::parse(R"(["rc", {"value": {"ev": "leftmousedown", "x": 1, "y": 1}}, "k"])"),
                           {});
  EXPECT_TRUE(channel->hasClicked());

  auto delegate = std::make_shared<RemoteControlChannelRecordingDelegate>();
  channel->setDelegate(delegate);
  channel->pubEventHandler(Json::parse(R"(["rc", {"value": {"ev": "mousemove", "x": 2, "y": 2}}, "k"])"), {});
  EXPECT_EQ(delegate->calls, std::vector<std::string>{"drag(2,2)"});

  delegate.reset();
  channel->pubEventHandler(Json::parse(R"(["rc", {"value": {"command": "ls"}}, "k"])"), {});
  channel->childSubscribeHandler(Json::parse(R"([null, {"sharedData": {"a": 1}}])"));
  test::settle(log);
  for (const auto& entry : log.entries())
    EXPECT_NE(entry.component, "rc") << entry.message;
}

}  // namespace
}  // namespace orvanta
