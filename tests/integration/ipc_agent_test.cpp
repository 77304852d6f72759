#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "client/ipc/the_inter_process_communication_service.h"
#include "base/thread_dispatch_queue.h"
#include "platform/ipc/bus.h"
#include "tests/integration/x11_test_support.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using N = InterProcessMessageName;
using namespace std::chrono_literals;

constexpr const char* kSessionCode = "123456789";

// What the agent's side received, in order.
class AgentInbox final {
 public:
  InterProcessCallback callback(N name) {
    return [this, name](const InterProcessPayload& payload) {
      {
        std::lock_guard lock(mutex_);
        messages_.emplace_back(name, payload);
      }
      arrived_.notify_all();
    };
  }

  std::optional<InterProcessPayload> next(N name, std::chrono::seconds timeout = 10s) {
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_for(lock, timeout, [&] { return !messages_.empty(); }))
      return std::nullopt;
    auto [got, payload] = messages_.front();
    messages_.pop_front();
    if (got != name) {
      ADD_FAILURE() << "expected " << rawValue(name) << ", got " << rawValue(got);
      return std::nullopt;
    }
    return payload;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::pair<N, InterProcessPayload>> messages_;
};

// The agent's side, played by the test process: it starts the client side (so it is that process's launcher)
// and exchanges every message with it on the session bus of dbus-run-session.
class AgentAndClientTest : public testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr)
      GTEST_SKIP() << "no session bus: run under dbus-run-session (ctest does)";
    auto opened = platform::ipc::openSessionBus();
    ASSERT_TRUE(opened) << opened.error().message;
    bus_ = *std::move(opened);
    agent_ = std::make_shared<TheInterProcessCommunicationService>(
        bus_, queue_->executor(), InterProcessSenderCheck::forAgent(), "OrvantaTarsel");
    for (auto name : {N::sessionStartCompletedStatus, N::sessionStateResponse, N::sessionEnded,
                      N::pkgUIModeRequest, N::userClosedMainWindow})
      agent_->subscribe(name, inbox_.callback(name));
    ASSERT_TRUE(client_.start({ORVANTA_IPC_TEST_CLIENT}, true));
    ASSERT_EQ(client_.readLine(10s), "ready");
  }

  // The client's next report line.
  std::string clientSaid() { return client_.readLine(10s).value_or("(nothing)"); }

  // Ends the client and returns what its log file holds.
  std::string clientLog() {
    client_.closeInput();
    EXPECT_EQ(client_.waitExit(20s), 0);
    std::string text;
    const char* base = std::getenv("ORVANTA_SHARED_BASE");
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(base != nullptr ? base : "/nonexistent")) {
      if (entry.path().extension() == ".log") {
        std::ifstream file(entry.path());
        text += std::string(std::istreambuf_iterator<char>(file), {});
      }
    }
    return text;
  }

  test::LogCapture capture_;
  std::shared_ptr<platform::ipc::Bus> bus_;
  std::shared_ptr<ThreadDispatchQueue> queue_ = std::make_shared<ThreadDispatchQueue>("Agent test messages");
  std::shared_ptr<TheInterProcessCommunicationService> agent_;
  AgentInbox inbox_;
  test::ChildProcess client_;
};

TEST_F(AgentAndClientTest, EveryMessageCrossesWithItsNameAndPayloadKeys) {
  agent_->post(N::sessionStateRequest, {});
  EXPECT_EQ(clientSaid(), "received sessionStateRequest [:]");
  auto state = inbox_.next(N::sessionStateResponse);
  ASSERT_TRUE(state.has_value());
  std::vector<std::string> keys;
  for (const auto& [key, value] : *state) {
    keys.push_back(key);
    EXPECT_EQ(std::holds_alternative<bool>(value), key != "sessioncode") << key;
  }
  EXPECT_EQ(keys,
            (std::vector<std::string>{"awaitsConsent", "failedtoinititate", "failedtostart", "initiating",
                                      "notstarted", "paused", "sessioncode", "stopped", "streaming"}));
  EXPECT_EQ(state->at("sessioncode"), InterProcessValue(std::string(kSessionCode)));
  EXPECT_EQ(state->at("streaming"), InterProcessValue(true));

  agent_->post(N::sessionStartRequest, {{"sessionCode", std::string(kSessionCode)}});
  EXPECT_EQ(clientSaid(), "received sessionStartRequest [\"sessionCode\": <masked>]");
  auto started = inbox_.next(N::sessionStartCompletedStatus);
  ASSERT_TRUE(started.has_value());
  EXPECT_EQ(*started, (InterProcessPayload{{"status", std::int64_t{200}}})) << "no \"reason\" with 200";

  agent_->post(N::endSessionRequest, {});
  EXPECT_EQ(clientSaid(), "received endSessionRequest [:]");
  EXPECT_EQ(inbox_.next(N::sessionEnded), InterProcessPayload{});

  for (auto name : {N::hideUIRequest, N::showUIRequest, N::showFileTransferWindowRequest}) {
    agent_->post(name, {});
    EXPECT_EQ(clientSaid(), "received " + std::string(rawValue(name)) + " [:]");
  }

  client_.writeLine("post pkgUIModeRequest");
  EXPECT_EQ(inbox_.next(N::pkgUIModeRequest), InterProcessPayload{});
  client_.writeLine("post userClosedMainWindow");
  EXPECT_EQ(inbox_.next(N::userClosedMainWindow), InterProcessPayload{});
  EXPECT_EQ(clientSaid(), "received userClosedMainWindow [:]") << "the client receives its own post";
  client_.writeLine("status 400 user-consent-timeout");
  EXPECT_EQ(
      inbox_.next(N::sessionStartCompletedStatus),
      (InterProcessPayload{{"status", std::int64_t{400}}, {"reason", std::string("user-consent-timeout")}}));

  auto log = clientLog();
  EXPECT_NE(
      log.find("[Orvanta]Received notification: sessionStartRequest. Data: [\"sessionCode\": <masked>]"),
      std::string::npos);
  EXPECT_NE(log.find("[Orvanta]Sent notification sessionStateResponse [\"data\": ["), std::string::npos);
  EXPECT_EQ(log.find(kSessionCode), std::string::npos) << "the client's log holds the whole session code";
  for (const auto& entry : capture_.entries())
    EXPECT_EQ(entry.message.find(kSessionCode), std::string::npos) << entry.message;
}

TEST_F(AgentAndClientTest, TheAgentsRequestsFromAThirdProcessAreIgnoredAndLogged) {
  test::ChildProcess intruder;
  ASSERT_TRUE(intruder.start({ORVANTA_IPC_TEST_CLIENT, "--intruder", "hideUIRequest", "endSessionRequest",
                              "sessionStartRequest", "userClosedMainWindow"},
                             true));
  ASSERT_EQ(intruder.readLine(10s), "posted");
  const pid_t intruderPid = intruder.pid();
  // Our own request after the intruder's: the first thing the client reports must be ours.
  agent_->post(N::showUIRequest, {});
  EXPECT_EQ(clientSaid(), "received userClosedMainWindow [\"sessionCode\": <masked>]")
      << "messages the client itself sends need only our user";
  EXPECT_EQ(clientSaid(), "received showUIRequest [:]");
  auto log = clientLog();
  intruder.closeInput();
  intruder.waitExit(10s);
  for (const char* name : {"hideUIRequest", "endSessionRequest", "sessionStartRequest"}) {
    EXPECT_NE(log.find(std::string("[Orvanta]Ignoring notification ") + name + ": sent by process " +
                       std::to_string(intruderPid) + " of user " + std::to_string(getuid()) +
                       ", which is not the agent"),
              std::string::npos)
        << name;
  }
  EXPECT_EQ(log.find(kSessionCode), std::string::npos);
}

TEST_F(AgentAndClientTest, APayloadOfTheWrongTypeIsDropped) {
  bus_->emitSignal(TheInterProcessCommunicationService::kPath,
                   TheInterProcessCommunicationService::kInterface, "sessionStartRequest",
                   {platform::ipc::BusValue::stringVariantDictionary(
                       {{"sessionCode", platform::ipc::BusValue::real(123456789)}})});
  bus_->emitSignal(TheInterProcessCommunicationService::kPath,
                   TheInterProcessCommunicationService::kInterface, "hideUIRequest",
                   {platform::ipc::BusValue::string(kSessionCode)});
  agent_->post(N::showUIRequest, {});
  EXPECT_EQ(clientSaid(), "received showUIRequest [:]");
  auto log = clientLog();
  EXPECT_NE(
      log.find(
          "[Orvanta]Ignoring notification sessionStartRequest: the value of \"sessionCode\" has type \"d\""),
      std::string::npos);
  EXPECT_NE(
      log.find(
          "[Orvanta]Ignoring notification hideUIRequest: the payload has signature \"s\", not \"a{sv}\""),
      std::string::npos);
  EXPECT_EQ(log.find(kSessionCode), std::string::npos);
}

}  // namespace
}  // namespace orvanta
