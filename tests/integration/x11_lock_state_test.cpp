#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "client/framework/screens/ov_screen_platform.h"
#include "client/framework/screens/screens.h"
#include "platform/ipc/bus.h"
#include "base/log/log.h"
#include "platform/x11/lock_state.h"
#include "platform/x11/screen_saver_query.h"
#include "tests/integration/x11_test_support.h"

namespace orvanta {
namespace {

// The desktop's screensaver, played by a process of its own on the session bus (see screensaver_stub.cpp).
class ScreenSaverProcess final {
 public:
  bool start(std::string& error, std::vector<std::string> extra = {}) {
    std::vector<std::string> argv = {ORVANTA_SCREENSAVER_STUB};
    argv.insert(argv.end(), extra.begin(), extra.end());
    if (!process_.start(argv, true)) {
      error = "cannot start the screensaver stand-in";
      return false;
    }
    auto line = process_.readLine(std::chrono::seconds(10));
    if (line != "ready") {
      error = "the screensaver stand-in said: " + line.value_or("nothing");
      return false;
    }
    return true;
  }

  // "true", "false" or "text"; returns once the stand-in has taken it.
  bool answer(const std::string& value) {
    return process_.writeLine(value) && process_.readLine(std::chrono::seconds(10)) == "ok";
  }

 private:
  test::ChildProcess process_;
};

class X11LockStateTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new test::XvfbServer();
    std::string error;
    if (!server_->start(error))
      setupError_ = new std::string(error);
  }
  static void TearDownTestSuite() {
    test::releaseScreenPlatform();  // its X connections go before their server
    server_->stop();
    delete server_;
  }
  void SetUp() override {
    if (setupError_ != nullptr)
      GTEST_FAIL() << *setupError_;
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr)
      GTEST_SKIP() << "no session bus: run under dbus-run-session (ctest does)";
    OVScreenPlatform::install(nullptr);
  }

  static test::XvfbServer* server_;
  static std::string* setupError_;
};

test::XvfbServer* X11LockStateTest::server_ = nullptr;
std::string* X11LockStateTest::setupError_ = nullptr;

TEST_F(X11LockStateTest, ScreenSaverServiceAnswersTheLockState) {
  ScreenSaverProcess service;
  std::string error;
  ASSERT_TRUE(service.start(error)) << error;
  EXPECT_FALSE(OVUtil::isScreenLocked());
  ASSERT_TRUE(service.answer("true"));
  EXPECT_TRUE(OVUtil::isScreenLocked());
  ASSERT_TRUE(service.answer("false"));
  EXPECT_FALSE(OVUtil::isScreenLocked());
}

TEST_F(X11LockStateTest, MalformedAnswerFallsBackToTheXServer) {
  ScreenSaverProcess service;
  std::string error;
  ASSERT_TRUE(service.start(error)) << error;
  ASSERT_TRUE(service.answer("text"));
  auto state = platform::makeX11LockState()->screenLocked();
  ASSERT_TRUE(state.has_value()) << "the XScreenSaver extension answers instead";
  EXPECT_FALSE(*state);
}

TEST_F(X11LockStateTest, WithoutTheServiceTheXScreenSaverExtensionDecides) {
  auto lockState = platform::makeX11LockState();
  EXPECT_EQ(lockState->screenLocked(), std::optional<bool>(false));
  auto activate = test::runCommand({"xset", "s", "activate"});
  ASSERT_TRUE(activate.exited && activate.status == 0) << activate.output;
  EXPECT_EQ(lockState->screenLocked(), std::optional<bool>(true));
  auto reset = test::runCommand({"xset", "s", "reset"});
  ASSERT_TRUE(reset.exited && reset.status == 0) << reset.output;
  EXPECT_EQ(lockState->screenLocked(), std::optional<bool>(false));
}

TEST_F(X11LockStateTest, AScreenSaverOfAnotherUserIsNotBelieved) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root to run the stand-in as another user";
  // A bus that, unlike a session bus, lets other users connect, so that somebody else can own the name.
  auto folder = std::filesystem::temp_directory_path() / ("orvanta-bus-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "bus.conf") << R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
)";
  test::ChildProcess daemon;
  ASSERT_TRUE(daemon.start(
      {"dbus-daemon", "--config-file=" + (folder / "bus.conf").string(), "--nofork", "--print-address"}));
  auto address = daemon.readLine(std::chrono::seconds(10));
  ASSERT_TRUE(address.has_value());
  std::string previous = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  setenv("DBUS_SESSION_BUS_ADDRESS", address->c_str(), 1);

  ScreenSaverProcess stranger;
  std::string error;
  bool started = stranger.start(error, {"--user=65534:65534"}) && stranger.answer("true");
  auto opened = started ? platform::ipc::openSessionBus()
                        : orvanta::Expected<std::shared_ptr<platform::ipc::Bus>>(nullptr);
  setenv("DBUS_SESSION_BUS_ADDRESS", previous.c_str(), 1);
  std::filesystem::remove_all(folder);
  ASSERT_TRUE(started) << error;
  ASSERT_TRUE(opened) << opened.error().message;
  auto bus = *std::move(opened);

  auto owner = bus->credentials("org.freedesktop.ScreenSaver");
  ASSERT_TRUE(owner.has_value());
  EXPECT_EQ(owner->uid, 65534u);
  std::mutex mutex;
  std::vector<std::string> warnings;
  platform::setLogSink([&](platform::LogLevel, std::string_view, std::string_view message) {
    std::lock_guard lock(mutex);
    warnings.emplace_back(message);
  });
  auto answer = platform::queryScreenSaverActive(*bus, getuid(), std::chrono::seconds(1));
  platform::setLogSink({});
  EXPECT_EQ(answer, std::nullopt);
  EXPECT_EQ(warnings, std::vector<std::string>{"Ignoring org.freedesktop.ScreenSaver owned by another user"});
}

}  // namespace
}  // namespace orvanta
