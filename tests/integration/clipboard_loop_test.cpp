// Clipboard synchronisation through the whole remote-control loop: the technician switches it on and off on
// the Node peer, the loop watches the private X server's clipboard on the main thread, and copies made with
// xclip reach the technician as "contents" only while remote control runs.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "client/framework/qt/main_thread_executor.h"
#include "platform/clipboard/clipboard.h"
#include "tests/integration/screen_loops_fixture.h"
#include "tests/integration/x11_test_support.h"

// Xlib last: its macros clash with Qt's names.
#include <X11/keysym.h>

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using test::pumpFor;
using test::pumpUntil;

class ClipboardLoopTest : public test::ScreenLoopsTest {
 protected:
  void SetUp() override {
    ScreenLoopsTest::SetUp();
    if (HasFatalFailure())
      return;
    auto opened = platform::openX11Clipboard();
    ASSERT_TRUE(opened) << opened.error().message;
    clipboard_ = *std::move(opened);
    folder_ = std::filesystem::temp_directory_path() / ("orvanta-clipboard-loop-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    for (auto& copy : copies_)
      copy->stop();
    clipboard_.reset();
    ScreenLoopsTest::TearDown();
    std::filesystem::remove_all(folder_);
  }

  // The session as it runs once the user granted remote control, which clipboard sharing needs.
  void grantRemoteControl() {
    SessionModel session = models_->session->data();
    session.approvedPermissionRequests.push_back({"tech-1", "Ada", PermissionPrivilege::remotecontrol, {}});
    models_->session->set(session);
  }

  // Copies `text` with xclip (which holds the clipboard until the next copy takes it) and waits, serving the
  // main thread, until the X clipboard counted the copy.
  void copy(const std::string& text) {
    const auto file = folder_ / ("copy-" + std::to_string(copies_.size()));
    std::ofstream(file, std::ios::binary) << text;
    const int64_t before = clipboard_->changeCount();
    copies_.push_back(std::make_unique<test::ChildProcess>());
    ASSERT_TRUE(copies_.back()->start(
        {"xclip", "-quiet", "-selection", "clipboard", "-t", "UTF8_STRING", "-i", file.string()}));
    ASSERT_TRUE(pumpUntil([&] { return clipboard_->changeCount() > before; }, 5s))
        << "xclip did not take the clipboard";
  }

  std::vector<std::string> sentContents() {
    std::vector<std::string> texts;
    for (const auto& entry : peer_->log(nsp_))
      if (entry.value("event", "") == "request-set" && entry["args"][0] == "clipboard" &&
          entry["args"][1][0] == "contents")
        texts.push_back(entry["args"][1][1].get<std::string>());
    return texts;
  }

  // Copies `text` and expects it on the peer within the watcher's half-second poll (with room for the trip).
  void expectSent(const std::string& text) {
    const size_t before = sentContents().size();
    copy(text);
    const auto copied = std::chrono::steady_clock::now();
    ASSERT_TRUE(pumpUntil([&] { return sentContents().size() > before; }, 3s)) << text << " was not sent";
    EXPECT_LT(std::chrono::steady_clock::now() - copied, 1000ms) << text;
    EXPECT_EQ(sentContents().back(), text);
  }

  // Copies `text` and expects nothing new on the peer over three polls.
  void expectKept(const std::string& text) {
    const size_t before = sentContents().size();
    copy(text);
    pumpFor(1500ms);
    EXPECT_EQ(sentContents().size(), before) << text << " left the computer";
  }

  std::shared_ptr<platform::Clipboard> clipboard_;
  std::filesystem::path folder_;
  std::vector<std::unique_ptr<test::ChildProcess>> copies_;
};

TEST_F(ClipboardLoopTest, CopiesReachTheTechnicianOnlyWhileSyncIsOnAndRemoteControlRuns) {
  test::SecondMaster local;
  ASSERT_TRUE(local.ok());
  join(RcInterruptPolicy::interrupt);
  grantRemoteControl();
  makeRemoteControl(mainThreadExecutor());

  publish(R"(["clipboard", {"value": 1}, "syncEnabled"])");
  pumpFor(1000ms);
  // Switched on, but remote control has not started.
  expectKept("before the start");

  startRemoteControl();
  expectSent("hello");

  // The technician paused: remote control is still on.
  remote_->dispatchEventSync(RemoteControlExternalEvent{RemoteControlExternalEvent::Pause{}});
  ASSERT_TRUE(pumpUntil([&] { return remote_->model().state == State::paused; }));
  expectSent("while paused");
  remote_->dispatchEventSync(RemoteControlExternalEvent{RemoteControlExternalEvent::Resume{}});
  ASSERT_TRUE(pumpUntil([&] { return remote_->model().state == State::started; }));

  // The person at the computer took over for a moment: still on.
  local.key(XK_a);
  ASSERT_TRUE(pumpUntil([&] { return remote_->model().state == State::interrupted; }));
  expectSent("while interrupted");
  ASSERT_TRUE(pumpUntil([&] { return remote_->model().state == State::started; }, 6s));

  remote_->dispatchEventSync(RemoteControlExternalEvent{RemoteControlExternalEvent::Stop{}});
  ASSERT_TRUE(pumpUntil([&] { return remote_->model().state == State::stopped; }));
  expectKept("after the stop");

  // Started again, the switch still holds; switched off, nothing more goes.
  startRemoteControl();
  expectSent("started again");
  publish(R"(["clipboard", {"value": 0}, "syncEnabled"])");
  pumpFor(1000ms);
  expectKept("switched off");

  EXPECT_EQ(sentContents(),
            (std::vector<std::string>{"hello", "while paused", "while interrupted", "started again"}));
}

}  // namespace
}  // namespace orvanta
