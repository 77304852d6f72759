// The presence facts against real buses and X servers. Each test runs on a fresh session bus
// (dbus-run-session); logind is played by this process on a second bus daemon that DBUS_SYSTEM_BUS_ADDRESS
// names, so the session is found over the bus as the agent finds it, never through sd-login's files.

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "platform/ipc/bus.h"
#include "platform/presence/user_presence.h"
#include "tests/integration/x11_test_support.h"

// After gtest: Xlib defines macros (None, Bool) that gtest uses as names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace platform::presence {
namespace {

using namespace std::chrono_literals;
using ipc::BusValue;
using ipc::IncomingCall;
using ipc::MethodResult;

constexpr auto kTimeout = 2000ms;

// A second bus daemon, used as the system bus.
class SystemBusDaemon final {
 public:
  bool start() {
    if (!process_.start({"dbus-daemon", "--session", "--nofork", "--print-address"}))
      return false;
    auto address = process_.readLine(10s);
    if (!address || address->empty())
      return false;
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address->c_str(), 1);
    return true;
  }

 private:
  orvanta::test::ChildProcess process_;
};

struct Session {
  std::string id;
  uint32_t uid = 0;
  std::string seat = "seat0";
  bool active = true;
  std::string kind = "user";
  bool locked = false;
  std::string path() const { return "/org/freedesktop/login1/session/_3" + id; }
};

// logind as far as the facts ask it: GetSessionByPID, ListSessions and the sessions' properties.
class LogindStandIn final {
 public:
  bool start() {
    bus_ = ipc::openSystemBus().value_or(nullptr);
    if (!bus_ || !bus_->requestName("org.freedesktop.login1"))
      return false;
    manager_ = bus_->exportObject("/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                  [this](const IncomingCall& call) { return manager(call); });
    return manager_ != nullptr;
  }

  void setSessions(std::vector<Session> sessions, std::optional<std::string> ownId) {
    std::lock_guard lock(mutex_);
    sessions_ = std::move(sessions);
    ownId_ = std::move(ownId);
    objects_.clear();
    for (const auto& session : sessions_) {
      objects_.push_back(bus_->exportObject(
          session.path(), "org.freedesktop.DBus.Properties",
          [this, id = session.id](const IncomingCall& call) { return property(id, call); }));
    }
  }

 private:
  MethodResult manager(const IncomingCall& call) {
    std::lock_guard lock(mutex_);
    if (call.member == "GetSessionByPID") {
      for (const auto& session : sessions_)
        if (ownId_ && session.id == *ownId_)
          return {{}, {}, {BusValue::objectPath(session.path())}};
      return MethodResult::failure("org.freedesktop.login1.NoSessionForPID", "no session");
    }
    if (call.member == "ListSessions") {
      std::vector<BusValue> entries;
      for (const auto& session : sessions_)
        entries.push_back(BusValue::structure({BusValue::string(session.id), BusValue::uint32(session.uid),
                                               BusValue::string("person"), BusValue::string(session.seat),
                                               BusValue::objectPath(session.path())}));
      return {{}, {}, {BusValue::array("(susso)", std::move(entries))}};
    }
    return MethodResult::failure(ipc::kErrorUnknownMethod, call.member);
  }

  MethodResult property(const std::string& id, const IncomingCall& call) {
    std::lock_guard lock(mutex_);
    if (call.member != "Get" || call.arguments.size() != 2)
      return MethodResult::failure(ipc::kErrorInvalidArgs, "Get only");
    for (const auto& session : sessions_) {
      if (session.id != id)
        continue;
      const std::string& name = call.arguments[1].asText();
      if (name == "LockedHint")
        return {{}, {}, {BusValue::variant(BusValue::boolean(session.locked))}};
      if (name == "Active")
        return {{}, {}, {BusValue::variant(BusValue::boolean(session.active))}};
      if (name == "Class")
        return {{}, {}, {BusValue::variant(BusValue::string(session.kind))}};
    }
    return MethodResult::failure(ipc::kErrorInvalidArgs, "no such property");
  }

  std::shared_ptr<ipc::Bus> bus_;
  std::unique_ptr<ipc::BusRegistration> manager_;
  std::mutex mutex_;
  std::vector<Session> sessions_;
  std::optional<std::string> ownId_;
  std::vector<std::unique_ptr<ipc::BusRegistration>> objects_;
};

class PresenceBusTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(daemon_.start()) << "no second dbus-daemon";
    ASSERT_TRUE(logind_.start());
    system_ = ipc::openSystemBus().value_or(nullptr);
    ASSERT_NE(system_, nullptr);
  }

  SystemBusDaemon daemon_;
  LogindStandIn logind_;
  std::shared_ptr<ipc::Bus> system_;
};

TEST_F(PresenceBusTest, OurSessionsLockedHintIsFoundByProcessElseByUserOnSeat0) {
  const uint32_t me = ::getuid();
  struct Case {
    const char* name;
    std::vector<Session> sessions;
    std::optional<std::string> own;
    std::optional<bool> locked;
  };
  const Case cases[] = {
      {"own session locked", {{"1", me, "seat0", true, "user", true}}, "1", true},
      {"own session unlocked", {{"1", me, "seat0", true, "user", false}}, "1", false},
      {"by user on seat0",
       {{"2", me + 1, "seat0", true, "user", false}, {"1", me, "seat0", true, "user", true}},
       std::nullopt,
       true},
      {"only another user's session",
       {{"2", me + 1, "seat0", true, "user", true}},
       std::nullopt,
       std::nullopt},
      {"ours on another seat only", {{"1", me, "seat1", true, "user", true}}, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    logind_.setSessions(c.sessions, c.own);
    EXPECT_EQ(logind::sessionLocked(*system_, kTimeout), c.locked) << c.name;
  }
}

TEST_F(PresenceBusTest, SomebodyIsLoggedInOnlyWithAnActiveUserSessionOnSeat0) {
  const uint32_t me = ::getuid();
  struct Case {
    const char* name;
    std::vector<Session> sessions;
    bool somebody;
  };
  const Case cases[] = {
      {"active user on seat0", {{"1", me, "seat0", true, "user", false}}, true},
      {"root's session counts too", {{"1", 0, "seat0", true, "user", false}}, true},
      {"the greeter only", {{"1", 100, "seat0", true, "greeter", false}}, false},
      {"an inactive user session", {{"1", me, "seat0", false, "user", false}}, false},
      {"a remote session without seat", {{"1", me, "", true, "user", false}}, false},
      {"nobody", {}, false},
  };
  for (const auto& c : cases) {
    logind_.setSessions(c.sessions, std::nullopt);
    EXPECT_EQ(logind::activeUserOnSeat0(*system_, kTimeout), c.somebody) << c.name;
  }
}

TEST(PresenceMissingServicesTest, MissingServicesCountAsPresent) {
  // A system bus without logind, a session bus without a screen saver, no X server.
  SystemBusDaemon daemon;
  ASSERT_TRUE(daemon.start());
  ::unsetenv("DISPLAY");
  DesktopPresenceOptions options;
  options.timeout = 500ms;
  auto state = makeDesktopPresenceStateProvider(options)->currentState();
  EXPECT_EQ(state, UserPresenceState{});
  EXPECT_FALSE(state.isScreenLocked);
  EXPECT_TRUE(state.hasLoggedInUser);
}

TEST(PresenceScreenSaverTest, TheDesktopsScreenSaverAnswersThroughTheProvider) {
  SystemBusDaemon daemon;
  ASSERT_TRUE(daemon.start());
  ::unsetenv("DISPLAY");
  auto session = ipc::openSessionBus().value_or(nullptr);
  ASSERT_NE(session, nullptr);
  ASSERT_TRUE(session->requestName("org.freedesktop.ScreenSaver"));
  std::atomic<bool> active{true};
  auto object = session->exportObject("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
                                      [&active](const IncomingCall& call) {
                                        if (call.member != "GetActive")
                                          return MethodResult::failure(ipc::kErrorUnknownMethod, call.member);
                                        return MethodResult{{}, {}, {BusValue::boolean(active.load())}};
                                      });
  ASSERT_NE(object, nullptr);
  auto provider = makeDesktopPresenceStateProvider({nullptr, nullptr, kTimeout});
  EXPECT_TRUE(provider->currentState().isScreenSaverRunning);
  active = false;
  EXPECT_FALSE(provider->currentState().isScreenSaverRunning);
}

TEST(PresenceX11Test, IdleTimeGrowsAndInputResetsIt) {
  orvanta::test::XvfbServer server;
  std::string error;
  ASSERT_TRUE(server.start(error)) << error;
  std::this_thread::sleep_for(1500ms);
  auto idle = x11::secondsSinceLastInput();
  ASSERT_TRUE(idle);
  EXPECT_GE(*idle, 1.0);

  Display* display = XOpenDisplay(server.display().c_str());
  ASSERT_NE(display, nullptr);
  XTestFakeMotionEvent(display, 0, 100, 100, CurrentTime);
  XSync(display, False);
  XCloseDisplay(display);
  idle = x11::secondsSinceLastInput();
  ASSERT_TRUE(idle);
  EXPECT_LT(*idle, 1.0);
  // Xvfb's one output is on.
  EXPECT_EQ(x11::allDisplaysAsleep(), false);
  server.stop();
}

// An Xorg on the dummy driver: it has a RandR output that can be turned off.
class DummyXorg final {
 public:
  bool start(std::string& error) {
    char pattern[] = "/tmp/orvanta-dummyx-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
      return false;
    folder_ = pattern;
    std::filesystem::create_directories(folder_ / "conf.d");
    std::ofstream(folder_ / "xorg.conf")
        << "Section \"Device\"\n Identifier \"dummy\"\n Driver \"dummy\"\n"
           " VideoRam 64000\nEndSection\n"
           "Section \"Monitor\"\n Identifier \"monitor\"\n HorizSync 5.0-1000.0\n"
           " VertRefresh 5.0-200.0\nEndSection\n"
           "Section \"Screen\"\n Identifier \"screen\"\n Device \"dummy\"\n"
           " Monitor \"monitor\"\n DefaultDepth 24\n SubSection \"Display\"\n"
           "  Depth 24\n  Modes \"1920x1080\"\n EndSubSection\nEndSection\n";
    if (!process_.start({"Xorg", "-displayfd", "1", "-config", (folder_ / "xorg.conf").string(), "-configdir",
                         (folder_ / "conf.d").string(), "-noreset", "-nolisten", "tcp", "-logfile",
                         (folder_ / "xorg.log").string()})) {
      error = "cannot start Xorg";
      return false;
    }
    auto line = process_.readLine(30s);
    if (!line || line->empty() || line->find_first_not_of("0123456789") != std::string::npos) {
      error = "Xorg with the dummy driver did not come up (needs root and xserver-xorg-video-dummy)";
      process_.stop();
      return false;
    }
    display_ = ":" + *line;
    ::setenv("DISPLAY", display_.c_str(), 1);
    return true;
  }
  ~DummyXorg() {
    process_.stop();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

 private:
  orvanta::test::ChildProcess process_;
  std::filesystem::path folder_;
  std::string display_;
};

TEST(PresenceX11Test, DisplaysSleepOnceNoOutputIsOn) {
  DummyXorg server;
  std::string error;
  if (!server.start(error))
    GTEST_SKIP() << error;
  EXPECT_EQ(x11::allDisplaysAsleep(), false);
  auto off = orvanta::test::runCommand({"xrandr", "--output", "DUMMY0", "--off"});
  ASSERT_TRUE(off.exited && off.status == 0) << off.output;
  EXPECT_EQ(x11::allDisplaysAsleep(), true);
  auto on = orvanta::test::runCommand({"xrandr", "--output", "DUMMY0", "--auto"});
  ASSERT_TRUE(on.exited && on.status == 0) << on.output;
  EXPECT_EQ(x11::allDisplaysAsleep(), false);
}

}  // namespace
}  // namespace platform::presence
