// The loops of screen sharing and remote control as the technician drives them through the Node peer: remote
// input reaching a window of a private two-monitor X server, the local user (a second master device)
// interrupting it, the privacy curtain shown, blocking and dismissed, and the streaming loop telling the
// technician about the shared display.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/manual_scheduler.h"
#include "platform/input/input_injector.h"
#include "tests/integration/screen_loops_fixture.h"
#include "tests/support/log_capture.h"

// Xlib last: its macros clash with Qt's names.
#include <X11/keysym.h>

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using test::pumpFor;
using test::pumpUntil;
using test::ScreenLoopsTest;

TEST_F(ScreenLoopsTest, RemoteInputOnlyWhileStartedAndALocalKeyInterruptsForThreeSeconds) {
  test::TestWindow target;
  ASSERT_TRUE(target.ok());
  test::SecondMaster local;
  ASSERT_TRUE(local.ok());
  join(RcInterruptPolicy::interrupt);
  makeRemoteControl();

  target.take();
  technicianClicks(100, 100);
  EXPECT_TRUE(target.takeAtLeast(1, 1500ms).empty());

  startRemoteControl();
  technicianClicks(100, 100);
  EXPECT_EQ(test::describe(target.takeAtLeast(2, 5s)),
            (std::vector<std::string>{"button 1 down 100,100", "button 1 up 100,100"}));

  // The person at the computer types: the technician is told and loses the controls for 3.0 s.
  local.key(XK_a);
  ASSERT_TRUE(pumpUntil([&] { return interrupts() == std::vector<bool>{true}; }));
  ASSERT_TRUE(pumpUntil([&] { return remote_->model().state == State::interrupted; }));
  target.take();
  technicianClicks(120, 120);
  EXPECT_TRUE(target.takeAtLeast(1, 1000ms).empty());
  ASSERT_TRUE(pumpUntil([&] { return interrupts() == std::vector<bool>{true, false}; }, 6s));
  ASSERT_TRUE(pumpUntil([&] { return remote_->model().state == State::started; }));

  // Injected input is never the person at the computer.
  auto injector = platform::makeX11InputInjector();
  ASSERT_NE(injector, nullptr);
  injector->key(XK_b, true, platform::InputInjector::KeyMode::key);
  injector->key(XK_b, false, platform::InputInjector::KeyMode::key);
  pumpFor(1000ms);
  EXPECT_EQ(interrupts(), (std::vector<bool>{true, false}));
}

// "notify" tells the technician as "interrupt" does, and remote control resumes after 3.0 s.
TEST_F(ScreenLoopsTest, WithNotifyLocalInputTellsTheTechnician) {
  test::SecondMaster local;
  ASSERT_TRUE(local.ok());
  join(RcInterruptPolicy::notify);
  makeRemoteControl();
  startRemoteControl();
  local.key(XK_a);
  ASSERT_TRUE(pumpUntil([&] { return interrupts() == std::vector<bool>{true}; }));
  ASSERT_TRUE(pumpUntil([&] { return interrupts() == std::vector<bool>{true, false}; }, 6s));
  ASSERT_TRUE(pumpUntil([&] { return remote_->model().state == State::started; }));
}

TEST_F(ScreenLoopsTest, WithDoNothingLocalInputSendsNothing) {
  test::SecondMaster local;
  ASSERT_TRUE(local.ok());
  join(RcInterruptPolicy::donothing);
  makeRemoteControl();
  startRemoteControl();
  local.key(XK_a);
  local.click(50, 50);
  pumpFor(1500ms);
  EXPECT_TRUE(interrupts().empty());
  EXPECT_EQ(remote_->model().state, State::started);

  // The socket drops and comes back, as the transport loop publishes it: still nothing.
  TransportModel transport;
  transport.socketState = platform::socketio::SocketIoStatus::disconnected;
  models_->transport->set(transport);
  transport.socketState = platform::socketio::SocketIoStatus::connected;
  models_->transport->set(transport);
  pumpFor(1000ms);
  EXPECT_TRUE(interrupts().empty());
}

// A socket that comes back while the user has the controls ends the interruption on the server at once.
TEST_F(ScreenLoopsTest, AReconnectionEndsAnInterruptionAtOnce) {
  test::SecondMaster local;
  ASSERT_TRUE(local.ok());
  join(RcInterruptPolicy::interrupt);
  // An interruption that would last a minute: only the reconnection can end it within the wait below.
  makeRemoteControl({}, 60.0);
  startRemoteControl();
  local.key(XK_a);
  ASSERT_TRUE(pumpUntil([&] { return remote_->model().state == State::interrupted; }));
  TransportModel transport;
  transport.socketState = platform::socketio::SocketIoStatus::disconnected;
  models_->transport->set(transport);
  transport.socketState = platform::socketio::SocketIoStatus::connected;
  models_->transport->set(transport);
  ASSERT_TRUE(pumpUntil([&] { return interrupts() == std::vector<bool>{true, false}; }));
  ASSERT_TRUE(pumpUntil([&] { return remote_->model().state == State::started; }));
  // The loop watches local input again; let it settle before the second master goes.
  pumpFor(500ms);
}

TEST_F(ScreenLoopsTest, TheCurtainCoversEachMonitorBlocksLocalInputAndEndsWithLocalSuperEscape) {
  test::TestWindow target;
  ASSERT_TRUE(target.ok());
  test::SecondMaster local;
  ASSERT_TRUE(local.ok());
  join(RcInterruptPolicy::interrupt);
  makeRemoteControl();
  startRemoteControl();

  attachCurtain();
  const auto& windows = curtainWindows_;
  ASSERT_EQ(windows.size(), 2u);

  publish(R"(["privacycurtain", {"value": 1, "s": "tech-1"}, "enabled"])");
  publish(R"(["privacycurtain", {"value": 1, "s": "tech-1"}, "enabled"])");
  ASSERT_TRUE(pumpUntil([&] { return windows[0]->isExposed() && windows[1]->isExposed(); }));
  EXPECT_EQ(windows[1]->geometry(), QRect(1440, 0, 480, 1080));
  ASSERT_TRUE(pumpUntil([&] { return transcript().size() == 1; }));

  // Local clicks stop at the curtain; the technician's still land.
  target.take();
  local.click(200, 200);
  local.sync();
  technicianClicks(300, 300);
  EXPECT_EQ(test::describe(target.takeAtLeast(2, 5s)),
            (std::vector<std::string>{"button 1 down 300,300", "button 1 up 300,300"}));
  // Nor does anything interrupt while the curtain is on.
  EXPECT_TRUE(interrupts().empty());

  // The technician's own Super+Escape does not end the curtain.
  publish(R"(["rc", {"value": {"ev": "keydown", "kc": 91, "k": "Meta"}}, "k"])");
  publish(R"(["rc", {"value": {"ev": "keydown", "kc": 27, "k": "Escape"}}, "k"])");
  publish(R"(["rc", {"value": {"ev": "keyup", "kc": 27, "k": "Escape"}}, "k"])");
  publish(R"(["rc", {"value": {"ev": "keyup", "kc": 91, "k": "Meta"}}, "k"])");
  pumpFor(1500ms);
  EXPECT_EQ(peer_->waitForChannelEvents(nsp_, "request-set", "privacycurtain", 1, 100ms).size(), 0u);
  EXPECT_TRUE(remote_->model().privacyCurtainOn);

  // The person at the computer ends it: the service is told, and its answer hides the curtain.
  local.keyWith(XK_Super_L, XK_Escape);
  auto sets = peer_->waitForChannelEvents(nsp_, "request-set", "privacycurtain", 1);
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0]["args"][1][0], "enabled");
  EXPECT_EQ(sets[0]["args"][1][1], false);
  publish(R"(["privacycurtain", {"value": 0, "s": "tech-1"}, "enabled"])");
  ASSERT_TRUE(pumpUntil([&] { return !windows[0]->isExposed() && !windows[1]->isExposed(); }));
  ASSERT_TRUE(pumpUntil([&] { return transcript().size() == 2; }));
  EXPECT_EQ(transcript(), (std::vector<std::string>{"Privacy curtain enabled", "Privacy curtain disabled"}));

  target.take();
  local.click(200, 200);
  local.sync();
  EXPECT_EQ(test::describe(target.takeAtLeast(2, 5s)),
            (std::vector<std::string>{"button 1 down 200,200", "button 1 up 200,200"}));
}

TEST_F(ScreenLoopsTest, TheStreamingLoopTellsTheTechnicianAboutTheSharedDisplay) {
  test::LogCapture log;
  // What the loops and the channels said, shown when the room settings do not come.
  const auto logged = [&] {
    std::string text;
    for (const auto& entry : log.entries())
      if (entry.component.find("oom") != std::string::npos ||
          entry.component.find("Screenshot") != std::string::npos ||
          entry.component.find("Streaming") != std::string::npos ||
          entry.verbosity <= LoggerVerbosity::warning)
        text += "\n  [" + entry.component + "] " + entry.message.substr(0, 300);
    return text;
  };
  join(RcInterruptPolicy::interrupt);
  // The room settings published at subscription come first.
  ASSERT_EQ(peer_->waitForChannelEvents(nsp_, "request-set", "roomsettings", 1).size(), 1u);
  std::mutex lock;
  std::vector<std::pair<std::string, uint32_t>> stored;
  StreamingController::Links links;
  auto clock = std::make_shared<ManualScheduler>();
  links.storeSelectedScreen = [&](const std::string& session, uint32_t display) {
    std::lock_guard guard(lock);
    stored.emplace_back(session, display);
  };
  streaming_ = makeController<StreamingController>(StreamingController::Options{
      .services = registry_,
      .links = std::move(links),
      .sleepInhibitor = nullptr,
      // The room settings' delay runs on the test's clock: the test moves it, and no loaded machine does.
      .scheduler = clock,
      .rootRun = false,
      .publishSharedDisplay = false,
  });
  streaming_->start();

  // A new primary display, as the display-change router selects it.
  const uint32_t right = monitors_[1].id;
  const int dynamicBefore = roomSettingsSets(true);
  streaming_->dispatchEventSync(StreamingUserEvent{StreamingUserEvent::ScreenSelected{right}});
  ASSERT_TRUE(pumpUntil([&] { return roomSettingsSets(true) > dynamicBefore; }));
  EXPECT_EQ(streaming_->model().currentDisplayID, right);
  {
    std::lock_guard guard(lock);
    EXPECT_EQ(stored, (std::vector<std::pair<std::string, uint32_t>>{{nsp_.substr(1), right}}));
  }

  // Two display changes 1.0 s apart: the full room settings go out twice, 2.0 s after each.
  const int fullBefore = roomSettingsSets(false);
  const size_t timedBefore = clock->pendingCount();
  StreamingDisplay left;
  left.id = monitors_[0].id;
  left.physicalID = monitors_[0].name;
  StreamingDisplay shared;
  shared.id = right;
  shared.physicalID = monitors_[1].name;
  shared.frame = {1440, 0, 480, 1080};
  streaming_->dispatchEventSync(StreamingExternalEvent{StreamingExternalEvent::DisplayAdded{shared}});
  ASSERT_TRUE(pumpUntil([&] { return clock->pendingCount() == timedBefore + 1; })) << logged();
  clock->advance(1s);
  streaming_->dispatchEventSync(StreamingExternalEvent{StreamingExternalEvent::DisplayAdded{left}});
  ASSERT_TRUE(pumpUntil([&] { return clock->pendingCount() == timedBefore + 2; })) << logged();
  clock->advance(999ms);
  EXPECT_EQ(clock->pendingCount(), timedBefore + 2) << "room settings went out before 2.0 s";
  clock->advance(1ms);
  // Waited for until it came, then counted: a second this early would be a fault as much as a missing first.
  EXPECT_TRUE(pumpUntil([&] { return roomSettingsSets(false) >= fullBefore + 1; })) << logged();
  clock->advance(999ms);
  EXPECT_EQ(clock->pendingCount(), timedBefore + 1) << "the second room settings went out before 2.0 s";
  clock->advance(1ms);
  EXPECT_TRUE(pumpUntil([&] { return roomSettingsSets(false) >= fullBefore + 2; })) << logged();
  pumpFor(500ms);
  EXPECT_EQ(roomSettingsSets(false), fullBefore + 2);
  EXPECT_EQ(streaming_->model().currentDisplayID, right);
}

}  // namespace
}  // namespace orvanta
