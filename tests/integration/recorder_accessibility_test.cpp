// The recorder on a real desktop: a private Xvfb, the session bus of dbus-run-session with the accessibility
// bus it starts on demand, a Qt window with a name and a password field, and Kestrix reading that window
// through the accessibility bus. The test plays the client: it clicks through XTest and forwards the clicks
// as the client does.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/accessibility/accessibility_backend_atspi.h"
#include "platform/input/input_injector.h"
#include "platform/ipc/bus.h"
#include "recorder/protocol/kestrix_protocol.h"
#include "tests/integration/x11_test_support.h"
#include "tests/support/eventually.h"

namespace {

namespace ipc = platform::ipc;
namespace protocol = kestrix::protocol;
using orvanta::test::eventually;

constexpr const char* kReceiver = "/org/example/client";
constexpr int kScreenHeight = 1080;

class Client {
 public:
  Client() : bus_(ipc::openSessionBus().value_or(nullptr)) {
    receiver_ =
        bus_->exportObject(kReceiver, protocol::kReceiverInterface, [this](const ipc::IncomingCall& call) {
          std::string error;
          auto chunk = protocol::decodeChunk(call.arguments, error);
          EXPECT_TRUE(chunk) << error;
          std::lock_guard lock(mutex_);
          if (chunk)
            chunks_.push_back(*chunk);
          return ipc::MethodResult{{}, {}, {ipc::BusValue::boolean(true)}};
        });
  }

  ipc::MethodResult call(const protocol::KestrixCall& request) {
    return bus_->call({protocol::kServiceName, protocol::kObjectPath, protocol::kInterface,
                       protocol::memberName(request), protocol::encodeArguments(request)},
                      std::chrono::seconds(30));
  }
  bool callTrue(const protocol::KestrixCall& request) {
    auto result = call(request);
    EXPECT_TRUE(result.ok()) << result.errorName << " " << result.errorMessage;
    return result.ok() && result.arguments == std::vector<ipc::BusValue>{ipc::BusValue::boolean(true)};
  }
  std::vector<nlohmann::json> events() {
    std::lock_guard lock(mutex_);
    std::vector<nlohmann::json> all;
    for (const auto& chunk : chunks_)
      all.insert(all.end(), chunk.events.begin(), chunk.events.end());
    return all;
  }
  ipc::Bus& bus() { return *bus_; }

 private:
  std::shared_ptr<ipc::Bus> bus_;
  std::unique_ptr<ipc::BusRegistration> receiver_;
  std::mutex mutex_;
  std::vector<protocol::ChunkDelivery> chunks_;
};

// Gives this test's session a runtime folder of its own, also to the services its bus starts: the
// accessibility bus's socket lives there, and without one every session of the user shares one path.
void isolateRuntimeFolder(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  auto bus = ipc::openSessionBus().value_or(nullptr);
  ASSERT_NE(bus, nullptr);
  std::vector<ipc::BusValue> entries;
  for (const char* name : {"XDG_RUNTIME_DIR", "DISPLAY"}) {
    if (const char* value = std::getenv(name))
      entries.push_back(ipc::BusValue::dictEntry(ipc::BusValue::string(name), ipc::BusValue::string(value)));
  }
  auto result = bus->call({ipc::kBusDaemonName,
                           ipc::kBusDaemonPath,
                           ipc::kBusDaemonName,
                           "UpdateActivationEnvironment",
                           {ipc::BusValue::array("{ss}", std::move(entries))}},
                          std::chrono::seconds(5));
  ASSERT_TRUE(result.ok()) << result.errorMessage;
}

std::vector<nlohmann::json> eventsOfType(const std::vector<nlohmann::json>& events, const std::string& type) {
  std::vector<nlohmann::json> matching;
  for (const auto& event : events) {
    if (event.value("eventType", "") == type)
      matching.push_back(event);
  }
  return matching;
}

class RecorderAccessibilityTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);
    std::string error;
    ASSERT_TRUE(xvfb_.start(error)) << error;
    folder_ = std::filesystem::temp_directory_path() / ("kestrix-a11y-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    setenv("XDG_CACHE_HOME", (folder_ / "cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
    ASSERT_NO_FATAL_FAILURE(isolateRuntimeFolder(folder_ / "runtime"));
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // Qt exposes its widgets on the accessibility bus only when asked to.
    setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);

    ASSERT_TRUE(form_.start({KESTRIX_FORM_WINDOW}, true));
    auto ready = form_.readLine(std::chrono::seconds(30));
    ASSERT_TRUE(ready) << "the form window did not show";
    std::istringstream words(*ready);
    std::string word;
    words >> word >> nameX_ >> nameY_ >> passwordX_ >> passwordY_;
    ASSERT_EQ(word, "ready");

    // The window is on the accessibility bus before the recorder looks for it.
    auto made = platform::makeAtspiAccessibilityBackend({});
    ASSERT_TRUE(made) << made.error().message;
    auto backend = *std::move(made);
    ASSERT_TRUE(eventually(
        [&] {
          for (const auto& application : backend->runningApplications()) {
            if (application.pid == form_.pid())
              return true;
          }
          return false;
        },
        std::chrono::seconds(20)));

    ASSERT_TRUE(recorder_.start({KESTRIX}));
    ASSERT_TRUE(eventually([&] { return client_.bus().nameOwner(protocol::kServiceName).has_value(); },
                           std::chrono::seconds(20)));
    ASSERT_TRUE(client_.call(protocol::SubscribeForNewChunk{kReceiver}).ok());
    ASSERT_TRUE(client_.callTrue(protocol::StartLogging{"A11Y", {}, {}}));
  }

  void TearDown() override {
    recorder_.stop();
    form_.stop();
    xvfb_.stop();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Clicks at a root-window point through XTest and forwards the press and release as the client does, in
  // the window system's coordinates (y up from the bottom).
  void click(int x, int y) {
    auto injector = platform::makeX11InputInjector();
    ASSERT_NE(injector, nullptr);
    injector->moveTo(x, y);
    injector->button(platform::PointerButton::left, true);
    injector->button(platform::PointerButton::left, false);
    const double windowSystemY = kScreenHeight - y - 1;
    client_.call(protocol::ProcessEvent{false, 1, static_cast<double>(x), windowSystemY, 1, ""});
    client_.call(protocol::ProcessEvent{false, 2, static_cast<double>(x), windowSystemY, 1, ""});
  }

  // The first record of a recording is handed over at once, the rest with the next chunk; a press and its
  // release become one click when they travel in one chunk, so the clicks come after the first record.
  void activateAndWaitForTheFirstChunk() {
    ASSERT_TRUE(form_.writeLine("activate"));
    ASSERT_TRUE(eventually([&] { return !eventsOfType(client_.events(), "Focus").empty(); },
                           std::chrono::seconds(20)));
  }

  std::vector<nlohmann::json> stopAndCollect() {
    EXPECT_TRUE(client_.callTrue(protocol::StopLogging{}));
    return client_.events();
  }

  orvanta::test::XvfbServer xvfb_;
  orvanta::test::ChildProcess form_;
  orvanta::test::ChildProcess recorder_;
  Client client_;
  std::filesystem::path folder_;
  int nameX_ = 0;
  int nameY_ = 0;
  int passwordX_ = 0;
  int passwordY_ = 0;
};

TEST_F(RecorderAccessibilityTest, AClickOnTheNameFieldRecordsTheFieldInItsWindowWithItsValue) {
  activateAndWaitForTheFirstChunk();
  click(nameX_, nameY_);
  auto mice = eventsOfType(stopAndCollect(), "Mouse");
  ASSERT_EQ(mice.size(), 1u) << testing::PrintToString(mice);
  const auto& info = mice[0]["eventInfo"];
  EXPECT_EQ(info.value("mouseEventType", ""), "Click");
  const auto& element = info["elementInfo"];
  EXPECT_EQ(element.value("controlType", ""), "TextField");
  EXPECT_EQ(element.value("windowName", ""), "Kestrix Form");
  EXPECT_TRUE(element.value("path", "").ends_with("TextField:Ada")) << element.dump();
  EXPECT_NE(element.value("path", "").find("Window:Kestrix Form"), std::string::npos) << element.dump();
  EXPECT_EQ(info.value("value", ""), "Ada");
  EXPECT_TRUE(mice[0].value("rc", false));
}

TEST_F(RecorderAccessibilityTest, AClickOnThePasswordFieldRecordsNoValueAlsoWhenItTakesTheFocus) {
  activateAndWaitForTheFirstChunk();
  click(passwordX_, passwordY_);
  // The click moves the keyboard focus into the field; the recorder notes it as a focus record. Its
  // notification takes milliseconds, the stop would not wait for it.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  auto events = stopAndCollect();
  auto mice = eventsOfType(events, "Mouse");
  ASSERT_EQ(mice.size(), 1u) << testing::PrintToString(mice);
  const auto& info = mice[0]["eventInfo"];
  EXPECT_EQ(info["elementInfo"].value("controlType", ""), "TextField");
  EXPECT_FALSE(info.contains("value")) << info.dump();
  bool focusRecorded = false;
  for (const auto& record : eventsOfType(events, "Focus")) {
    const auto& element = record["eventInfo"]["elementInfo"];
    focusRecorded |= element.value("controlType", "") == "TextField" &&
                     element.value("name", "") == "Password" && !record["eventInfo"].contains("value");
  }
  EXPECT_TRUE(focusRecorded) << testing::PrintToString(events);
  for (const auto& event : events)
    EXPECT_EQ(event.dump().find("hunter2"), std::string::npos) << event.dump();
}

TEST_F(RecorderAccessibilityTest, ActivatingTheWindowRecordsTheApplicationAndItsWindowAsFocus) {
  activateAndWaitForTheFirstChunk();
  auto focus = eventsOfType(stopAndCollect(), "Focus");
  ASSERT_FALSE(focus.empty());
  const auto& application = focus[0]["eventInfo"]["elementInfo"];
  EXPECT_EQ(application.value("controlType", ""), "Application");
  EXPECT_EQ(application.value("processName", ""), "kestrix_form_window");
  bool windowRecorded = false;
  for (const auto& record : focus) {
    const auto& element = record["eventInfo"]["elementInfo"];
    windowRecorded |=
        element.value("controlType", "") == "Window" && element.value("windowName", "") == "Kestrix Form";
  }
  EXPECT_TRUE(windowRecorded) << testing::PrintToString(focus);
}

}  // namespace

namespace {

// Sleep and wake from the login manager on the system bus: a private bus daemon stands in for the system bus
// and the test for the login manager (as root, as the real one runs). Nothing is recorded for them; the ids
// of the records around them show that the recorder saw both.
TEST(RecorderSystemBusTest, SleepAndWakeOnTheSystemBusAdvanceTheRecordIds) {
  if (getuid() != 0)
    GTEST_SKIP() << "the login manager's signals are believed only from root";
  orvanta::test::ChildProcess systemBus;
  ASSERT_TRUE(systemBus.start({"dbus-daemon", "--session", "--nofork", "--print-address"}));
  auto address = systemBus.readLine(std::chrono::seconds(10));
  ASSERT_TRUE(address);
  setenv("DBUS_SYSTEM_BUS_ADDRESS", address->c_str(), 1);
  auto folder = std::filesystem::temp_directory_path() / ("kestrix-logind-" + std::to_string(getpid()));
  setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
  ASSERT_NO_FATAL_FAILURE(isolateRuntimeFolder(folder / "runtime"));

  orvanta::test::ChildProcess recorder;
  ASSERT_TRUE(recorder.start({KESTRIX}));
  Client client;
  ASSERT_TRUE(eventually([&] { return client.bus().nameOwner(protocol::kServiceName).has_value(); },
                         std::chrono::seconds(20)));
  ASSERT_TRUE(client.call(protocol::SubscribeForNewChunk{kReceiver}).ok());
  ASSERT_TRUE(client.callTrue(protocol::StartLogging{"LOGIND", {}, {}}));

  client.call(protocol::LogRemoteCommand{"bash", "technician", "before", ""});
  auto logind = ipc::openSystemBus().value_or(nullptr);
  ASSERT_NE(logind, nullptr);
  for (bool starting : {true, false}) {
    logind->emitSignal("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
                       {ipc::BusValue::boolean(starting)});
  }
  // The signals reach the recorder on another connection than the commands.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  client.call(protocol::LogRemoteCommand{"bash", "technician", "after", ""});
  ASSERT_TRUE(client.callTrue(protocol::StopLogging{}));

  std::map<std::string, int64_t> ids;
  for (const auto& event : eventsOfType(client.events(), "RemoteCommand"))
    ids[event["eventInfo"].value("command", "")] = event.value("id", int64_t{0});
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids["after"] - ids["before"], 3);

  recorder.stop();
  systemBus.stop();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace
