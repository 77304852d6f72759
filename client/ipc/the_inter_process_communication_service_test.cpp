#include "client/ipc/the_inter_process_communication_service.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "base/thread_dispatch_queue.h"
#include "platform/ipc/fake_bus.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using N = InterProcessMessageName;
using platform::ipc::BusValue;
using test::eventually;

constexpr pid_t kAgentPid = 7001;
constexpr pid_t kOwnPid = 7002;
constexpr pid_t kStrangerPid = 7003;

class Received final {
 public:
  InterProcessCallback callback(std::string tag) {
    return [this, tag](const InterProcessPayload& payload) {
      std::lock_guard lock(mutex_);
      calls_.push_back({tag, payload});
    };
  }
  struct Call {
    std::string tag;
    InterProcessPayload payload;
  };
  std::vector<Call> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  size_t size() const { return calls().size(); }

 private:
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
};

// The client's service on a fake bus, with the agent (its launcher), a stranger of the same user and a
// process of another user beside it.
class InterProcessServiceTest : public testing::Test {
 protected:
  InterProcessServiceTest() {
    InterProcessSenderCheck check({getuid(), true, std::nullopt, [] { return kAgentPid; },
                                   [](pid_t) { return std::optional<std::filesystem::path>(); },
                                   std::nullopt});
    service_ =
        std::make_shared<TheInterProcessCommunicationService>(own_, queue_->executor(), check, "Orvanta");
  }

  // Sends a signal as `from` would, with any arguments.
  void sendRaw(platform::ipc::FakeBus& from, N name, std::vector<BusValue> arguments) {
    from.emitSignal(TheInterProcessCommunicationService::kPath,
                    TheInterProcessCommunicationService::kInterface, std::string(rawValue(name)),
                    std::move(arguments));
  }
  void send(platform::ipc::FakeBus& from, N name, const InterProcessPayload& payload = {}) {
    sendRaw(from, name, {encodeInterProcessPayload(payload)});
  }
  // Waits until everything sent so far has been through the bus and the callback queue.
  void settle() {
    hub_->drain();
    queue_->sync([] {});
  }
  std::vector<std::string> rpcLines() const {
    std::vector<std::string> lines;
    for (const auto& entry : capture_.entries())
      if (entry.component == "RPC")
        lines.push_back(entry.message);
    return lines;
  }

  test::LogCapture capture_;
  std::shared_ptr<platform::ipc::FakeBusHub> hub_ = platform::ipc::FakeBusHub::make();
  std::shared_ptr<platform::ipc::FakeBus> own_ = hub_->connect({getuid(), kOwnPid});
  std::shared_ptr<platform::ipc::FakeBus> agent_ = hub_->connect({getuid(), kAgentPid});
  std::shared_ptr<platform::ipc::FakeBus> stranger_ = hub_->connect({getuid(), kStrangerPid});
  std::shared_ptr<platform::ipc::FakeBus> otherUser_ = hub_->connect({getuid() + 1, kAgentPid});
  std::shared_ptr<ThreadDispatchQueue> queue_ = std::make_shared<ThreadDispatchQueue>("IPC test callbacks");
  std::shared_ptr<TheInterProcessCommunicationService> service_;
  Received received_;
};

TEST_F(InterProcessServiceTest, ASecondSubscriptionReplacesTheFirstAndEachWritesBothLines) {
  service_->subscribe(N::hideUIRequest, received_.callback("first"));
  service_->subscribe(N::hideUIRequest, received_.callback("second"));
  send(*agent_, N::hideUIRequest);
  ASSERT_TRUE(eventually([&] { return received_.size() == 1; }));
  settle();
  ASSERT_EQ(received_.size(), 1u);
  EXPECT_EQ(received_.calls()[0].tag, "second");
  ASSERT_TRUE(capture_.waitFor("RPC", "[Orvanta]Received notification: hideUIRequest. Data: [:]"));
  auto lines = rpcLines();
  std::vector<std::string> expected = {
      "[Orvanta] Subscribing for notification: hideUIRequest",
      "[Orvanta] Unsubscribing for notification: hideUIRequest",
      "[Orvanta] Subscribing for notification: hideUIRequest",
      "[Orvanta] Unsubscribing for notification: hideUIRequest",
      "[Orvanta]Received notification: hideUIRequest. Data: [:]",
  };
  EXPECT_EQ(lines, expected);
}

TEST_F(InterProcessServiceTest, AfterUnsubscribingNothingArrivesNorIsLogged) {
  service_->subscribe(N::showUIRequest, received_.callback("show"));
  service_->subscribe(N::sessionStateRequest, received_.callback("marker"));
  service_->unsubscribe(N::showUIRequest);
  send(*agent_, N::showUIRequest);
  send(*agent_, N::sessionStateRequest);
  ASSERT_TRUE(eventually([&] { return received_.size() == 1; }));
  settle();
  ASSERT_EQ(received_.size(), 1u);
  EXPECT_EQ(received_.calls()[0].tag, "marker");
  for (const auto& line : rpcLines())
    EXPECT_EQ(line.find("Received notification: showUIRequest"), std::string::npos) << line;
}

TEST_F(InterProcessServiceTest, OwnPostsArriveAndEmptyPayloadsAreEmptyDictionaries) {
  service_->subscribe(N::userClosedMainWindow, received_.callback("closed"));
  service_->post(N::userClosedMainWindow, {});
  ASSERT_TRUE(eventually([&] { return received_.size() == 1; }));
  EXPECT_TRUE(received_.calls()[0].payload.empty());
  EXPECT_TRUE(capture_.waitFor("RPC", "[Orvanta]Sent notification userClosedMainWindow [\"data\": [:]]"));
}

TEST_F(InterProcessServiceTest, TheAgentsRequestsFromAnyoneButTheAgentAreIgnoredAndLogged) {
  service_->subscribe(N::endSessionRequest, received_.callback("end"));
  send(*stranger_, N::endSessionRequest);
  send(*otherUser_, N::endSessionRequest);
  send(*agent_, N::endSessionRequest, {{"from", std::string("agent")}});
  ASSERT_TRUE(eventually([&] { return received_.size() == 1; }));
  settle();
  ASSERT_EQ(received_.size(), 1u);
  EXPECT_EQ(received_.calls()[0].payload.at("from"), InterProcessValue(std::string("agent")));
  EXPECT_TRUE(capture_.waitFor(
      "RPC", "[Orvanta]Ignoring notification endSessionRequest: sent by process 7003 of user " +
                 std::to_string(getuid()) + ", which is not the agent"));
  EXPECT_TRUE(capture_.waitFor(
      "RPC", "[Orvanta]Ignoring notification endSessionRequest: sent by process 7001 of user " +
                 std::to_string(getuid() + 1) + ", not by our user"));
}

TEST_F(InterProcessServiceTest, PayloadsOfTheWrongTypeAreDroppedAndLogged) {
  service_->subscribe(N::sessionStartRequest, received_.callback("start"));
  sendRaw(*agent_, N::sessionStartRequest, {BusValue::string("123456789")});
  sendRaw(*agent_, N::sessionStartRequest, {});
  sendRaw(*agent_, N::sessionStartRequest,
          {BusValue::stringVariantDictionary({{"sessionCode", BusValue::real(123456789)}})});
  send(*agent_, N::sessionStartRequest, {{"sessionCode", std::string("123456789")}});
  ASSERT_TRUE(eventually([&] { return received_.size() == 1; }));
  settle();
  ASSERT_EQ(received_.size(), 1u);
  EXPECT_EQ(received_.calls()[0].payload.at("sessionCode"), InterProcessValue(std::string("123456789")));
  EXPECT_TRUE(capture_.waitFor(
      "RPC",
      "[Orvanta]Ignoring notification sessionStartRequest: the payload has signature \"s\", not \"a{sv}\""));
  EXPECT_TRUE(capture_.waitFor(
      "RPC", "[Orvanta]Ignoring notification sessionStartRequest: the message has no payload"));
  EXPECT_TRUE(capture_.waitFor(
      "RPC",
      "[Orvanta]Ignoring notification sessionStartRequest: the value of \"sessionCode\" has type \"d\""));
  EXPECT_TRUE(capture_.waitFor(
      "RPC", "[Orvanta]Received notification: sessionStartRequest. Data: [\"sessionCode\": <masked>]"));
  for (const auto& entry : capture_.entries())
    EXPECT_EQ(entry.message.find("123456789"), std::string::npos) << entry.message;
}

TEST_F(InterProcessServiceTest, WithoutABusPostsAreLoggedAsNotSent) {
  TheInterProcessCommunicationService lonely(nullptr, queue_->executor(), InterProcessSenderCheck::forAgent(),
                                             "OrvantaTarsel");
  lonely.subscribe(N::sessionEnded, received_.callback("ended"));
  lonely.post(N::sessionEnded, {});
  EXPECT_TRUE(capture_.waitFor(
      "RPC", "[OrvantaTarsel]Could not send notification sessionEnded: the session bus is not available"));
}

}  // namespace
}  // namespace orvanta
