#include "platform/ipc/fake_bus.h"

#include <gtest/gtest.h>

#include <future>

#include <atomic>
#include <mutex>
#include <vector>

#include "tests/support/eventually.h"

namespace platform::ipc {
namespace {

const SignalMatch kMatch{"/com/example", "com.example", "Changed"};

class Collector final {
 public:
  SignalHandler handler() {
    return [this](const SignalMessage& message) {
      std::lock_guard lock(mutex_);
      messages_.push_back(message);
    };
  }
  std::vector<SignalMessage> messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<SignalMessage> messages_;
};

TEST(FakeBusTest, SignalsReachEverySubscriberWithTheSendersCredentials) {
  auto hub = FakeBusHub::make();
  auto sender = hub->connect({1000, 41});
  auto receiver = hub->connect({1000, 42});
  Collector atSender;
  Collector atReceiver;
  auto own = sender->subscribeSignal(kMatch, atSender.handler());
  auto other = receiver->subscribeSignal(kMatch, atReceiver.handler());
  auto unrelated = receiver->subscribeSignal({"/com/example", "com.example", "Other"}, atReceiver.handler());

  ASSERT_TRUE(sender->emitSignal("/com/example", "com.example", "Changed", {BusValue::string("x")}));
  hub->drain();

  for (const auto* collector : {&atSender, &atReceiver}) {
    auto messages = collector->messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].sender, sender->uniqueName());
    EXPECT_EQ(messages[0].arguments, std::vector<BusValue>{BusValue::string("x")});
    EXPECT_EQ(messages[0].senderCredentials, (PeerCredentials{1000, 41}));
  }
}

TEST(FakeBusTest, RemovedSubscriptionsAndDisconnectedPeersGetNothing) {
  auto hub = FakeBusHub::make();
  auto bus = hub->connect({1000, 1});
  auto gone = hub->connect({1000, 2});
  Collector collector;
  auto subscription = bus->subscribeSignal(kMatch, collector.handler());
  auto goneSubscription = gone->subscribeSignal(kMatch, collector.handler());
  subscription.reset();
  gone->disconnect();
  bus->emitSignal("/com/example", "com.example", "Changed", {});
  hub->drain();
  EXPECT_TRUE(collector.messages().empty());
  EXPECT_FALSE(gone->emitSignal("/com/example", "com.example", "Changed", {}));
}

TEST(FakeBusTest, MethodCallsReachTheNamesOwnerWhichMayBeAskedWhoItIs) {
  auto hub = FakeBusHub::make();
  auto server = hub->connect({1001, 7});
  auto client = hub->connect({1000, 8});
  ASSERT_TRUE(server->requestName("org.example.Service"));
  EXPECT_FALSE(client->requestName("org.example.Service"));
  auto object = server->exportObject("/org/example", "org.example", [](const IncomingCall& call) {
    MethodResult result;
    result.arguments = {BusValue::string(call.member + " from " + call.sender)};
    return result;
  });

  EXPECT_EQ(client->nameOwner("org.example.Service"), server->uniqueName());
  EXPECT_EQ(client->credentials("org.example.Service"), (PeerCredentials{1001, 7}));
  auto result = client->call({"org.example.Service", "/org/example", "org.example", "Get", {}},
                             std::chrono::seconds(1));
  ASSERT_TRUE(result.ok()) << result.errorMessage;
  EXPECT_EQ(result.arguments.at(0).asText(), "Get from " + client->uniqueName());

  EXPECT_EQ(
      client->call({"org.example.Nobody", "/", "org.example", "Get", {}}, std::chrono::seconds(1)).errorName,
      kErrorServiceUnknown);
  object.reset();
  EXPECT_EQ(
      client->call({"org.example.Service", "/org/example", "org.example", "Get", {}}, std::chrono::seconds(1))
          .errorName,
      kErrorUnknownMethod);
  server->disconnect();
  EXPECT_EQ(client->nameOwner("org.example.Service"), std::nullopt);
  EXPECT_EQ(client->credentials(":fake.1"), std::nullopt);
}

TEST(FakeBusTest, DeferredAnswersAndLeavingConnectionsBehaveAsOnTheRealBus) {
  auto hub = FakeBusHub::make();
  auto server = hub->connect({1001, 7});
  auto client = hub->connect({1001, 8});
  std::shared_ptr<DeferredReply> held;
  auto object = server->exportDeferredObject(
      "/org/example", "org.example", [&](const IncomingCall& call, std::shared_ptr<DeferredReply> reply) {
        if (call.member == "Wait")
          held = std::move(reply);
      });
  std::promise<MethodResult> answer;
  client->callAsync({server->uniqueName(), "/org/example", "org.example", "Wait", {}},
                    std::chrono::seconds(1), [&](const MethodResult& result) { answer.set_value(result); });
  hub->drain();
  ASSERT_NE(held, nullptr);
  held->send(MethodResult{{}, {}, {BusValue::int32(5)}});
  EXPECT_EQ(answer.get_future().get().arguments, std::vector<BusValue>{BusValue::int32(5)});
  EXPECT_EQ(
      client->call({server->uniqueName(), "/org/example", "org.example", "Drop", {}}, std::chrono::seconds(1))
          .errorName,
      kErrorNoReply);

  std::vector<std::string> gone;
  auto subscription = client->subscribeSignal(
      {kBusDaemonPath, kBusDaemonName, kNameOwnerChanged}, [&](const SignalMessage& message) {
        if (message.sender == kBusDaemonName && message.arguments.at(2).asText().empty())
          gone.push_back(message.arguments.at(0).asText());
      });
  ASSERT_TRUE(server->requestName("org.example.Service"));
  const auto name = server->uniqueName();
  server->disconnect();
  hub->drain();
  hub->drain();
  EXPECT_EQ(gone, (std::vector<std::string>{"org.example.Service", name}));
}

}  // namespace
}  // namespace platform::ipc
