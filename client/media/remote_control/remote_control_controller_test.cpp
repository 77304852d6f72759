#include "client/media/remote_control/remote_control_controller.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/manual_scheduler.h"
#include "client/media/input/executable_event.h"
#include "client/media/input/modifier_flags.h"
#include "platform/input/fake_input_monitor.h"
#include "tests/support/eventually.h"

namespace orvanta {
namespace {

using State = RemoteControlModel::RemoteControlState;
using External = RemoteControlExternalEvent;
using User = RemoteControlUserEvent;
using namespace std::chrono_literals;

struct CountingMouseEvent final : ExecutableMouseEvent {
  std::atomic<int> runs{0};
  std::atomic<uint32_t> display{0};
  void execute(OVIO&, uint32_t shown, uint64_t) override {
    display = shown;
    ++runs;
  }
};

platform::InputEvent keyPress(bool injected = false) {
  platform::InputEvent event;
  event.kind = platform::InputEvent::Kind::keyPress;
  event.keycode = 38;
  event.injected = injected;
  return event;
}

// The loop with fakes for the state channel (answers held until the test releases them, or given at once),
// the curtain channel and the monitor.
struct RemoteControlControllerFixture {
  std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
  std::shared_ptr<platform::FakeInputMonitor> monitor = std::make_shared<platform::FakeInputMonitor>();
  std::mutex lock;
  std::vector<bool> sent;  // "rcinterrupt" values, in order
  std::vector<std::function<void(bool)>> held;
  bool answerAtOnce = true;
  bool accept = true;
  std::atomic<int> curtainRequests{0};
  bool curtainRequestSucceeds = true;
  std::atomic<RcInterruptPolicy> policy{RcInterruptPolicy::interrupt};
  std::shared_ptr<RemoteControlController> loop;

  explicit RemoteControlControllerFixture() {
    RemoteControlController::Links links;
    links.currentDisplay = [] { return 7U; };
    links.interruptPolicy = [this] { return policy.load(); };
    links.sendRcInterrupt = [this](bool value, double, std::function<void(bool)> done) {
      bool now = false;
      bool answer = false;
      {
        std::lock_guard guard(lock);
        sent.push_back(value);
        now = answerAtOnce;
        answer = accept;
        if (!now)
          held.push_back(std::move(done));
      }
      if (now)
        done(answer);
    };
    links.sendCurtainDisabled = [this](std::function<void(bool)> done) {
      ++curtainRequests;
      done(curtainRequestSucceeds);
    };
    loop = makeController<RemoteControlController>(RemoteControlController::Options{
        .services = {}, .links = links, .monitor = monitor, .scheduler = scheduler, .clipboardExecutor = {}});
  }
  ~RemoteControlControllerFixture() { loop->stop(); }

  std::vector<bool> values() {
    std::lock_guard guard(lock);
    return sent;
  }
  bool reaches(State state) {
    return test::eventually([&] { return loop->model().state == state; });
  }
  void start() {
    loop->dispatchEventSync(External{External::Start{}});
    ASSERT_TRUE(reaches(State::started));
  }
};

TEST(RemoteControlControllerTest, TechnicianInputRunsOnlyWhileStarted) {
  RemoteControlControllerFixture fixture;
  auto click = std::make_shared<CountingMouseEvent>();
  fixture.loop->executeMouseEvent(click);
  EXPECT_EQ(click->runs, 0);

  fixture.start();
  fixture.loop->executeMouseEvent(click);
  EXPECT_EQ(click->runs, 1);
  EXPECT_EQ(click->display, 7U);

  fixture.loop->dispatchEventSync(User{User::Pause{}});
  fixture.loop->executeMouseEvent(click);
  EXPECT_EQ(click->runs, 1);

  fixture.loop->dispatchEventSync(User{User::Resume{}});
  fixture.loop->executeMouseEvent(click);
  EXPECT_EQ(click->runs, 2);
}

TEST(RemoteControlControllerTest, LocalInputByPolicy) {
  struct Row {
    const char* name;
    RcInterruptPolicy policy;
    bool injected;
    bool curtain;
    bool interrupts;
  };
  const Row rows[] = {
      {"interrupt", RcInterruptPolicy::interrupt, false, false, true},
      {"notify", RcInterruptPolicy::notify, false, false, true},
      {"donothing", RcInterruptPolicy::donothing, false, false, false},
      {"injected input", RcInterruptPolicy::interrupt, true, false, false},
      {"curtain on", RcInterruptPolicy::interrupt, false, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RemoteControlControllerFixture fixture;
    fixture.policy = row.policy;
    fixture.start();
    if (row.curtain) {
      fixture.loop->dispatchEventSync(External{External::ShowPrivacyCurtain{}});
    }
    ASSERT_TRUE(fixture.monitor->running());
    fixture.monitor->deliver(keyPress(row.injected));
    if (!row.interrupts) {
      fixture.scheduler->advance(4s);
      EXPECT_TRUE(fixture.values().empty());
      EXPECT_EQ(fixture.loop->model().state, State::started);
      continue;
    }
    ASSERT_TRUE(test::eventually([&] { return fixture.values() == std::vector<bool>{true}; }));
    ASSERT_TRUE(fixture.reaches(State::interrupted));
    auto click = std::make_shared<CountingMouseEvent>();
    fixture.loop->executeMouseEvent(click);
    EXPECT_EQ(click->runs, 0);
    // More local input while interrupted does not prolong the interruption.
    fixture.monitor->deliver(keyPress());
    fixture.scheduler->advance(2999ms);
    EXPECT_EQ(fixture.values(), std::vector<bool>{true});
    fixture.scheduler->advance(1ms);
    EXPECT_EQ(fixture.values(), (std::vector<bool>{true, false}));
    ASSERT_TRUE(fixture.reaches(State::started));
  }
}

// A monitor whose start waits until the test opens the gate, so that a stop can come while the loop starts it.
class GatedMonitor final : public platform::InputMonitor {
 public:
  bool start(Callback) override {
    std::unique_lock guard(lock_);
    entered_ = true;
    changed_.notify_all();
    changed_.wait(guard, [&] { return open_; });
    running_ = true;
    return true;
  }
  void sync() override {}
  void stop() override {
    std::lock_guard guard(lock_);
    running_ = false;
  }
  void awaitStart() {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return entered_; });
  }
  void open() {
    std::lock_guard guard(lock_);
    open_ = true;
    changed_.notify_all();
  }
  bool running() const {
    std::lock_guard guard(lock_);
    return running_;
  }

 private:
  mutable std::mutex lock_;
  std::condition_variable changed_;
  bool entered_ = false;
  bool open_ = false;
  bool running_ = false;
};

TEST(RemoteControlControllerTest, AStopWhileTheLoopStartsTheInputWatchLeavesItStopped) {
  auto monitor = std::make_shared<GatedMonitor>();
  auto loop = makeController<RemoteControlController>(
      RemoteControlController::Options{.services = {},
                                       .links = {},
                                       .monitor = monitor,
                                       .scheduler = std::make_shared<ManualScheduler>(),
                                       .clipboardExecutor = {}});
  loop->dispatchEvent(External{External::Start{}});
  monitor->awaitStart();
  std::thread stopper([&] { loop->stop(); });
  // Room for the stop to get under way while the start is held; nothing tells when the stopper is inside it.
  std::this_thread::sleep_for(100ms);
  monitor->open();
  stopper.join();
  EXPECT_FALSE(monitor->running());
}

TEST(RemoteControlControllerTest, ALateAcknowledgementDoesNotUndoAStop) {
  RemoteControlControllerFixture fixture;
  fixture.answerAtOnce = false;
  fixture.start();
  fixture.monitor->deliver(keyPress());
  fixture.loop->dispatchEventSync(External{External::Stop{}});
  ASSERT_TRUE(fixture.reaches(State::stopped));
  std::function<void(bool)> done;
  {
    std::lock_guard guard(fixture.lock);
    ASSERT_EQ(fixture.held.size(), 1U);
    done = fixture.held[0];
    fixture.answerAtOnce = true;
  }
  done(true);
  fixture.scheduler->advance(3s);
  EXPECT_EQ(fixture.values(), (std::vector<bool>{true, false}));
  fixture.loop->dispatchEventSync(External{External::Resume{}});
  EXPECT_EQ(fixture.loop->model().state, State::stopped);
}

TEST(RemoteControlControllerTest, ARejectedResetIsRetriedAndReconnectionRunsItAtOnce) {
  RemoteControlControllerFixture fixture;
  fixture.start();
  fixture.monitor->deliver(keyPress());
  ASSERT_TRUE(fixture.reaches(State::interrupted));
  {
    std::lock_guard guard(fixture.lock);
    fixture.accept = false;
  }
  fixture.scheduler->advance(3s);
  fixture.scheduler->advance(3s);
  EXPECT_EQ(fixture.values(), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(fixture.loop->model().state, State::interrupted);
  {
    std::lock_guard guard(fixture.lock);
    fixture.accept = true;
  }
  // Reconnected: the interruption is cleared on the server and the waiting reset runs now.
  fixture.loop->socketConnected();
  EXPECT_EQ(fixture.values(), (std::vector<bool>{true, false, false, false, false}));
  ASSERT_TRUE(fixture.reaches(State::started));
  fixture.scheduler->advance(10s);
  EXPECT_EQ(fixture.values().size(), 5U);
}

TEST(RemoteControlControllerTest, ReconnectionWithDoNothingSendsNothing) {
  RemoteControlControllerFixture fixture;
  fixture.policy = RcInterruptPolicy::donothing;
  fixture.start();
  fixture.loop->socketConnected();
  EXPECT_TRUE(fixture.values().empty());
}

TEST(RemoteControlControllerTest, TheTechniciansDismissalKeysHoldOffTheLocalDismissalForOneSecond) {
  RemoteControlControllerFixture fixture;
  fixture.start();
  fixture.loop->dispatchEventSync(External{External::ShowPrivacyCurtain{}});
  fixture.loop->agentClickedPrivacyCurtainDismissCombintaion();
  fixture.loop->dispatchEventSync(User{User::StopPrivacyCurtain{}});
  EXPECT_EQ(fixture.curtainRequests, 0);
  fixture.scheduler->advance(1s);
  EXPECT_FALSE(fixture.loop->dismissComboPressedByAgent());
  fixture.loop->dispatchEventSync(User{User::StopPrivacyCurtain{}});
  EXPECT_TRUE(test::eventually([&] { return fixture.curtainRequests == 1; }));
  // The channel took it; the curtain goes when "enabled" false comes back.
  EXPECT_TRUE(fixture.loop->model().privacyCurtainOn);
}

TEST(RemoteControlControllerTest, AFailedCurtainRequestHidesTheCurtainHere) {
  RemoteControlControllerFixture fixture;
  fixture.curtainRequestSucceeds = false;
  fixture.start();
  fixture.loop->dispatchEventSync(External{External::ShowPrivacyCurtain{}});
  fixture.loop->dispatchEventSync(User{User::StopPrivacyCurtain{}});
  EXPECT_TRUE(test::eventually([&] { return !fixture.loop->model().privacyCurtainOn; }));
}

TEST(RemoteControlControllerTest, ModifiersGiveTheFlagsAndStopClearsThem) {
  RemoteControlControllerFixture fixture;
  fixture.start();
  EXPECT_EQ(fixture.loop->eventFlags(), 0U);
  fixture.loop->insertModifier("shift");
  fixture.loop->insertModifier("tab");
  EXPECT_EQ(fixture.loop->eventFlags(), modifierFlags({"shift"}));
  fixture.loop->dispatchEventSync(External{External::Stop{}});
  ASSERT_TRUE(fixture.reaches(State::stopped));
  EXPECT_EQ(fixture.loop->eventFlags(), 0U);
  EXPECT_FALSE(fixture.monitor->running());
}

TEST(RemoteControlControllerTest, TheRestartOutcomeIsReportedOrShown) {
  struct Row {
    const char* name;
    std::optional<RebootError> outcome;
    std::string brief;  // the brief-log line, if any
    std::string shown;  // the error shown to the user, if any
  };
  const std::vector<Row> rows = {
      {"restarting", std::nullopt, "rebootRequested", ""},
      {"no password", RebootError{RebootError::PasswordNotFound{"sudo reboot"}}, "",
       "Administrator password not found: sudo reboot"},
      {"wrong password",
       RebootError{
           RebootError::CouldNotReboot{RebootInstallError{RebootInstallError::AppleScript{1, "Sorry"}}}},
       "", "Could not restart the computer: Sorry"},
      {"privileged step without a message",
       RebootError{RebootError::CouldNotReboot{RebootInstallError{RebootInstallError::AppleScript{1, ""}}}},
       "", "Could not prepare the computer for the restart"},
      {"files not prepared",
       RebootError{RebootError::CouldNotReboot{RebootInstallError{RebootInstallError::Step{"disk full"}}}},
       "", "Could not restart the computer: step: disk full"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::mutex lock;
    std::vector<std::string> briefs;
    std::vector<std::string> shown;
    std::vector<std::string> sessions;
    RemoteControlController::Links links;
    links.sessionID = [] { return std::optional<std::string>("session-9"); };
    links.logBrief = [&](const BrieflogEvent& event) {
      std::lock_guard guard(lock);
      briefs.push_back(event.description());
    };
    links.showError = [&](const std::string& message) {
      std::lock_guard guard(lock);
      shown.push_back(message);
    };
    links.runRestart = [&](const RemoteRestartCommand&, const std::string& session,
                           std::function<void(std::optional<RebootError>)> done) {
      {
        std::lock_guard guard(lock);
        sessions.push_back(session);
      }
      done(row.outcome);
    };
    auto loop = makeController<RemoteControlController>(
        RemoteControlController::Options{.services = {},
                                         .links = links,
                                         .monitor = nullptr,
                                         .scheduler = std::make_shared<ManualScheduler>(),
                                         .clipboardExecutor = {}});
    // Not before remote control is started.
    loop->executeSessionAwareCommand(RemoteRestartCommand{"sudo reboot", false});
    loop->dispatchEventSync(External{External::Start{}});
    ASSERT_TRUE(test::eventually([&] { return loop->model().state == State::started; }));
    loop->executeSessionAwareCommand(RemoteRestartCommand{"sudo reboot", false});
    if (!row.brief.empty())
      EXPECT_TRUE(test::eventually([&] {
        std::lock_guard guard(lock);
        return std::find(briefs.begin(), briefs.end(), row.brief) != briefs.end();
      }));
    loop->dispatchQueue().sync([] {});
    loop->stop();
    std::lock_guard guard(lock);
    EXPECT_EQ(sessions, std::vector<std::string>{"session-9"});
    EXPECT_EQ(shown, row.shown.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.shown});
  }
}

}  // namespace
}  // namespace orvanta
