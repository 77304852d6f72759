#include "client/transport/clipboard/clipboard_events_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/manual_scheduler.h"
#include "base/thread_dispatch_queue.h"
#include "client/transport/clipboard/remote_clipboard_sync.h"
#include "platform/clipboard/fake_clipboard.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;

// The main queue of the tests: work waits until the test runs it.
struct HeldQueue {
  std::vector<std::function<void()>> tasks;
  Executor executor() {
    return [this](std::function<void()> task) { tasks.push_back(std::move(task)); };
  }
  void run() {
    while (!tasks.empty()) {
      auto task = std::move(tasks.front());
      tasks.erase(tasks.begin());
      task();
    }
  }
};

class ClipboardWatcherTest : public ::testing::Test {
 protected:
  // Lets time pass in poll steps, running each poll on the main queue.
  void poll(int times = 1) {
    for (int i = 0; i < times; ++i) {
      scheduler->advance(ClipboardEventsManager::kPollInterval);
      main.run();
    }
  }

  std::shared_ptr<platform::FakeClipboard> clipboard = std::make_shared<platform::FakeClipboard>();
  std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
  HeldQueue main;
  std::shared_ptr<ClipboardEventsManager> watcher =
      std::make_shared<ClipboardEventsManager>(clipboard, scheduler, main.executor());
  std::vector<int64_t> notified;
};

TEST_F(ClipboardWatcherTest, EveryPollAfterAChangeNotifiesOnceWithTheNewCount) {
  watcher->addObserver([this](int64_t count) { notified.push_back(count); });
  watcher->startTracking();
  poll();
  EXPECT_TRUE(notified.empty()) << "tracking starts on the main queue";
  main.run();
  poll(2);
  EXPECT_TRUE(notified.empty());
  clipboard->copy("a");
  clipboard->copy("a");
  poll();
  poll();
  clipboard->copy(std::nullopt);
  poll();
  EXPECT_EQ(notified, (std::vector<int64_t>{2, 3}));
  EXPECT_EQ(watcher->lastChangeCount(), 3);
  EXPECT_EQ(clipboard->textReads, 0) << "polling reads only the count";

  watcher->startTracking();  // a second start replaces the timer
  main.run();
  const int reads = clipboard->countReads;
  poll();
  EXPECT_EQ(clipboard->countReads, reads + 1);

  watcher->stopTracking();
  clipboard->copy("b");
  poll(3);
  EXPECT_EQ(notified, (std::vector<int64_t>{2, 3}));
}

TEST_F(ClipboardWatcherTest, AStartAfterTheWatcherIsGoneIsLogged) {
  test::LogCapture log;
  watcher->startTracking();
  watcher.reset();
  main.run();
  EXPECT_TRUE(log.waitFor("IO", "Failed to start clipboard events tracking due to nil self"));
}

class RemoteClipboardSyncTest : public ClipboardWatcherTest {
 protected:
  void SetUp() override {
    watcher->startTracking();
    main.run();
  }
  std::shared_ptr<RemoteClipboardSync> sync =
      std::make_shared<RemoteClipboardSync>(RemoteClipboardSync::Dependencies{
          watcher, [this](const std::string& text) { sent.push_back(text); }, [this] { return sharing; }});
  std::vector<std::string> sent;
  bool sharing = true;
};

TEST_F(RemoteClipboardSyncTest, OnlyTextsCopiedWhileSwitchedOnAreSent) {
  clipboard->copy("before, unpolled");
  sync->setRemoteClipboardEnabled(true);
  poll();
  EXPECT_TRUE(sent.empty()) << "what was on the clipboard before the switch stays here";

  clipboard->copy("one");
  poll();
  clipboard->copy("one");
  poll();
  clipboard->copy(std::nullopt);  // an image
  poll();
  clipboard->copy("");
  poll();
  EXPECT_EQ(sent, (std::vector<std::string>{"one", "one", ""}));

  sync->setRemoteClipboardEnabled(false);
  clipboard->copy("while off");
  poll();
  EXPECT_EQ(watcher->lastChangeCount(), 6) << "changes are still polled while off";
  sync->setRemoteClipboardEnabled(true);
  poll();
  EXPECT_EQ(sent.size(), 3u);
}

TEST_F(RemoteClipboardSyncTest, SwitchingOnTwiceSendsEachCopyOnce) {
  test::LogCapture log;
  sync->setRemoteClipboardEnabled(true);
  sync->setRemoteClipboardEnabled(true);
  clipboard->copy("x");
  poll();
  EXPECT_EQ(sent, std::vector<std::string>{"x"});
  sync->setRemoteClipboardEnabled(false);
  EXPECT_FALSE(sync->enabled());
  EXPECT_TRUE(log.waitFor("Clipboard Delegate", "Remote Clipboard On"));
  EXPECT_TRUE(log.waitFor("Clipboard Delegate", "Remote Clipboard Off"));
}

// An image copied, then a text copied before the poll that saw the image has read the clipboard: that read
// finds the text, which its own poll then sends; sent by both it went out twice.
TEST_F(RemoteClipboardSyncTest, ATextCopiedWhileAnEarlierCopyIsReadIsSentOnce) {
  sync->setRemoteClipboardEnabled(true);
  clipboard->copy(std::nullopt);
  clipboard->onNextTextRead = [this] { clipboard->copy("large"); };
  poll();
  EXPECT_TRUE(sent.empty()) << "the read that a newer copy overtook sends nothing";
  poll();
  poll();
  EXPECT_EQ(sent, std::vector<std::string>{"large"});
}

TEST_F(RemoteClipboardSyncTest, NothingIsSentWhileSharingIsNotAllowed) {
  sync->setRemoteClipboardEnabled(true);
  sharing = false;
  clipboard->copy("secret");
  poll();
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(clipboard->textReads, 0);
  sharing = true;
  clipboard->copy("fine");
  poll();
  EXPECT_EQ(sent, std::vector<std::string>{"fine"});
}

// The real timer thread and main queue, with copies and switches from the test thread.
TEST(ClipboardWatcherThreadsTest, CopiesOnOtherThreadsAreSentOnTheMainQueue) {
  auto clipboard = std::make_shared<platform::FakeClipboard>();
  auto main = std::make_shared<ThreadDispatchQueue>("Main");
  auto watcher = std::make_shared<ClipboardEventsManager>(clipboard, Scheduler::system(), main->executor());
  std::mutex mutex;
  std::vector<std::string> sent;
  auto sync =
      std::make_shared<RemoteClipboardSync>(RemoteClipboardSync::Dependencies{watcher,
                                                                              [&](const std::string& text) {
                                                                                std::lock_guard lock(mutex);
                                                                                sent.push_back(text);
                                                                              },
                                                                              [] { return true; }});
  watcher->startTracking();
  sync->setRemoteClipboardEnabled(true);
  clipboard->copy("first");
  auto count = [&] {
    std::lock_guard lock(mutex);
    return sent.size();
  };
  test::eventually([&] { return count() >= 1; });
  sync->setRemoteClipboardEnabled(false);
  sync->setRemoteClipboardEnabled(true);
  clipboard->copy("second");
  test::eventually([&] { return count() >= 2; });
  watcher->stopTracking();
  main->stop();
  std::lock_guard lock(mutex);
  EXPECT_EQ(sent, (std::vector<std::string>{"first", "second"}));
}

TEST(ClipboardSharingRuleTest, OnlyARunningSessionWithRemoteControlGrantedShares) {
  struct Case {
    SessionModel::SessionState state;
    std::vector<PermissionPrivilege> granted;
    bool shares;
  };
  const std::vector<Case> cases = {
      {SessionModel::SessionState::started(), {PermissionPrivilege::remotecontrol}, true},
      {SessionModel::SessionState::started(),
       {PermissionPrivilege::laserpointer, PermissionPrivilege::remotecontrol},
       true},
      {SessionModel::SessionState::started(), {PermissionPrivilege::laserpointer}, false},
      {SessionModel::SessionState::started(), {}, false},
      {SessionModel::SessionState::paused(), {PermissionPrivilege::remotecontrol}, false},
      {SessionModel::SessionState::joinedMeeting(), {PermissionPrivilege::remotecontrol}, false},
      {SessionModel::SessionState::disconnected(), {PermissionPrivilege::remotecontrol}, false},
  };
  for (const auto& c : cases) {
    SessionModel session;
    session.state = c.state;
    for (auto privilege : c.granted)
      session.approvedPermissionRequests.push_back({"c1", "Ada", privilege, {}});
    EXPECT_EQ(sessionAllowsClipboardSharing(session), c.shares) << session.stateDescription();
  }
}

}  // namespace
}  // namespace orvanta
