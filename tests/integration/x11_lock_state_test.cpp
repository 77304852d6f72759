#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "client/framework/screens/ov_screen_platform.h"
#include "client/framework/screens/screens.h"
#include "platform/x11/lock_state.h"
#include "tests/integration/x11_test_support.h"

#include <dbus/dbus.h>

namespace orvanta {
namespace {

constexpr const char* kName = "org.freedesktop.ScreenSaver";

// A stand-in for the desktop's screensaver: owns org.freedesktop.ScreenSaver on the session bus and answers
// GetActive with `active`, until destroyed.
class FakeScreenSaverService final {
 public:
  bool start(std::string& error) {
    DBusError dbusError;
    dbus_error_init(&dbusError);
    connection_ = dbus_bus_get_private(DBUS_BUS_SESSION, &dbusError);
    if (connection_ == nullptr) {
      error = std::string("no session bus: ") + (dbusError.message ? dbusError.message : "");
      dbus_error_free(&dbusError);
      return false;
    }
    dbus_connection_set_exit_on_disconnect(connection_, FALSE);
    int reply = dbus_bus_request_name(connection_, kName, DBUS_NAME_FLAG_DO_NOT_QUEUE, &dbusError);
    if (reply != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
      error = "cannot own org.freedesktop.ScreenSaver";
      dbus_error_free(&dbusError);
      return false;
    }
    thread_ = std::thread([this] { serve(); });
    return true;
  }

  ~FakeScreenSaverService() {
    stop_ = true;
    if (thread_.joinable())
      thread_.join();
    if (connection_ != nullptr) {
      dbus_connection_close(connection_);
      dbus_connection_unref(connection_);
    }
  }

  std::atomic<bool> active{false};
  std::atomic<bool> answerWithText{false};

 private:
  void serve() {
    while (!stop_) {
      dbus_connection_read_write(connection_, 100);
      while (DBusMessage* message = dbus_connection_pop_message(connection_)) {
        if (dbus_message_is_method_call(message, kName, "GetActive")) {
          DBusMessage* reply = dbus_message_new_method_return(message);
          if (answerWithText) {
            const char* text = "yes";
            dbus_message_append_args(reply, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
          } else {
            dbus_bool_t value = active ? TRUE : FALSE;
            dbus_message_append_args(reply, DBUS_TYPE_BOOLEAN, &value, DBUS_TYPE_INVALID);
          }
          dbus_connection_send(connection_, reply, nullptr);
          dbus_message_unref(reply);
        }
        dbus_message_unref(message);
      }
    }
  }

  DBusConnection* connection_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stop_{false};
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
    OVScreenPlatform::install(nullptr);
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
  FakeScreenSaverService service;
  std::string error;
  ASSERT_TRUE(service.start(error)) << error;
  EXPECT_FALSE(OVUtil::isScreenLocked());
  service.active = true;
  EXPECT_TRUE(OVUtil::isScreenLocked());
  service.active = false;
  EXPECT_FALSE(OVUtil::isScreenLocked());
}

TEST_F(X11LockStateTest, MalformedAnswerFallsBackToTheXServer) {
  FakeScreenSaverService service;
  std::string error;
  ASSERT_TRUE(service.start(error)) << error;
  service.answerWithText = true;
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

}  // namespace
}  // namespace orvanta
