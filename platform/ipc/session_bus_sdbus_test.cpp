#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ipc/bus.h"
#include "tests/support/eventually.h"
#include "tests/support/private_session_bus.h"

namespace platform::ipc {
namespace {

using orvanta::test::eventually;

const SignalMatch kTestSignalMatch{"/com/orvanta/test", "com.orvanta.test", "Changed"};
const SignalMatch kMarker{"/com/orvanta/test", "com.orvanta.test", "Marker"};

class Inbox final {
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
  size_t size() const { return messages().size(); }

 private:
  mutable std::mutex mutex_;
  std::vector<SignalMessage> messages_;
};

class SessionBusTest : public testing::Test {
 protected:
  void SetUp() override {
    daemon_ = std::make_unique<orvanta::test::PrivateSessionBus>();
    if (!daemon_->running())
      GTEST_SKIP() << "dbus-daemon could not be started";
  }

  std::shared_ptr<Bus> open() {
    auto bus = openSessionBus();
    EXPECT_TRUE(bus) << bus.error().message;
    return std::move(bus).value_or(nullptr);
  }

  std::unique_ptr<orvanta::test::PrivateSessionBus> daemon_;
};

TEST_F(SessionBusTest, SignalsCarryTheirValuesAndTheSendersCredentialsToEverySubscriber) {
  auto sender = open();
  auto receiver = open();
  ASSERT_TRUE(sender && receiver);
  EXPECT_EQ(sender->uniqueName().rfind(":", 0), 0u);
  Inbox atSender;
  Inbox atReceiver;
  auto own = sender->subscribeSignal(kTestSignalMatch, atSender.handler());
  auto other = receiver->subscribeSignal(kTestSignalMatch, atReceiver.handler());
  ASSERT_TRUE(own && other);

  std::vector<BusValue> arguments = {BusValue::stringVariantDictionary({
      {"text", BusValue::string("Grüße \"quoted\"")},
      {"number", BusValue::int64(-9007199254740993)},
      {"flag", BusValue::boolean(true)},
      {"nested", BusValue::structure({BusValue::uint32(7), BusValue::array("d", {BusValue::real(0.5)})})},
  })};
  ASSERT_TRUE(sender->emitSignal(kTestSignalMatch.path, kTestSignalMatch.interface, kTestSignalMatch.member,
                                 arguments));

  for (const auto* inbox : {&atSender, &atReceiver}) {
    ASSERT_TRUE(eventually([&] { return inbox->size() == 1; }));
    auto message = inbox->messages().front();
    EXPECT_EQ(message.sender, sender->uniqueName());
    EXPECT_EQ(message.member, "Changed");
    EXPECT_TRUE(message.argumentsRead);
    EXPECT_EQ(message.arguments, arguments);
    ASSERT_TRUE(message.senderCredentials.has_value());
    EXPECT_EQ(message.senderCredentials->uid, getuid());
    EXPECT_EQ(message.senderCredentials->pid, getpid());
  }
}

TEST_F(SessionBusTest, ValuesTheBusCannotCarryAreRefusedBeforeSending) {
  auto bus = open();
  ASSERT_TRUE(bus);
  // A variant may hold no more than a 255-character signature; sd-bus writes a longer one but its reader
  // refuses the message.
  const BusValue wide = BusValue::structure(std::vector<BusValue>(300, BusValue::int32(1)));
  for (const auto& value : {BusValue::structure({}), BusValue::array("s", {BusValue::int32(1)}),
                            BusValue::objectPath("not a path"), BusValue(), BusValue::variant(wide),
                            BusValue::signatureText(std::string(256, 'i'))})
    EXPECT_FALSE(
        bus->emitSignal(kTestSignalMatch.path, kTestSignalMatch.interface, kTestSignalMatch.member, {value}))
        << value.signature();
  // Each value's signature fits, but the body's, all of them together, does not.
  // A variant holding a 255-character signature: written by sd-bus, then refused whole by its reader.
  const BusValue edge = BusValue::variant(BusValue::structure(std::vector<BusValue>(253, BusValue::byte(1))));
  EXPECT_FALSE(
      bus->emitSignal(kTestSignalMatch.path, kTestSignalMatch.interface, kTestSignalMatch.member, {edge}));
  const BusValue half = BusValue::structure(std::vector<BusValue>(150, BusValue::int32(1)));
  EXPECT_FALSE(bus->emitSignal(kTestSignalMatch.path, kTestSignalMatch.interface, kTestSignalMatch.member,
                               {half, half}));
  EXPECT_TRUE(
      bus->emitSignal(kTestSignalMatch.path, kTestSignalMatch.interface, kTestSignalMatch.member, {half}));
  EXPECT_TRUE(bus->connected());
}

TEST_F(SessionBusTest, NothingArrivesOnceASubscriptionIsReleased) {
  auto bus = open();
  ASSERT_TRUE(bus);
  Inbox changed;
  Inbox markers;
  auto subscription = bus->subscribeSignal(kTestSignalMatch, changed.handler());
  auto marker = bus->subscribeSignal(kMarker, markers.handler());
  bus->emitSignal(kTestSignalMatch.path, kTestSignalMatch.interface, kTestSignalMatch.member, {});
  ASSERT_TRUE(eventually([&] { return changed.size() == 1; }));

  subscription.reset();
  bus->emitSignal(kTestSignalMatch.path, kTestSignalMatch.interface, kTestSignalMatch.member, {});
  bus->emitSignal(kMarker.path, kMarker.interface, kMarker.member, {});
  ASSERT_TRUE(eventually([&] { return markers.size() == 1; }));
  EXPECT_EQ(changed.size(), 1u);
}

TEST_F(SessionBusTest, MethodCallsFromAnyThreadReachTheExportedObject) {
  auto server = open();
  auto client = open();
  ASSERT_TRUE(server && client);
  ASSERT_TRUE(server->requestName("com.orvanta.TestService"));
  EXPECT_FALSE(client->requestName("com.orvanta.TestService"));
  auto object = server->exportObject("/com/orvanta/test", "com.orvanta.test", [](const IncomingCall& call) {
    if (call.member == "Slow") {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      return MethodResult{};
    }
    if (call.member != "Echo")
      return MethodResult::failure(kErrorUnknownMethod, "no " + call.member);
    MethodResult result;
    result.arguments = call.arguments;
    return result;
  });
  ASSERT_TRUE(object);
  EXPECT_EQ(client->nameOwner("com.orvanta.TestService"), server->uniqueName());
  auto credentials = client->credentials("com.orvanta.TestService");
  ASSERT_TRUE(credentials.has_value());
  EXPECT_EQ(credentials->uid, getuid());
  EXPECT_EQ(credentials->pid, getpid());
  EXPECT_EQ(client->nameOwner("com.orvanta.Nobody"), std::nullopt);
  EXPECT_EQ(client->credentials("com.orvanta.Nobody"), std::nullopt);

  const MethodCall echo{"com.orvanta.TestService",
                        "/com/orvanta/test",
                        "com.orvanta.test",
                        "Echo",
                        {BusValue::string("hello"), BusValue::boolean(false)}};
  auto answer = client->call(echo, std::chrono::seconds(5));
  ASSERT_TRUE(answer.ok()) << answer.errorName << ": " << answer.errorMessage;
  EXPECT_EQ(answer.arguments, echo.arguments);

  // From the bus thread itself, inside a signal handler.
  std::atomic<bool> answeredInHandler{false};
  auto inHandler = client->subscribeSignal(kTestSignalMatch, [&](const SignalMessage&) {
    answeredInHandler = client->call(echo, std::chrono::seconds(5)).ok();
  });
  client->emitSignal(kTestSignalMatch.path, kTestSignalMatch.interface, kTestSignalMatch.member, {});
  EXPECT_TRUE(eventually([&] { return answeredInHandler.load(); }));

  auto unknown =
      client->call({"com.orvanta.TestService", "/com/orvanta/test", "com.orvanta.test", "Nope", {}},
                   std::chrono::seconds(5));
  EXPECT_EQ(unknown.errorName, kErrorUnknownMethod);
  auto slow = client->call({"com.orvanta.TestService", "/com/orvanta/test", "com.orvanta.test", "Slow", {}},
                           std::chrono::milliseconds(50));
  EXPECT_FALSE(slow.ok());
}

TEST_F(SessionBusTest, AConnectionMayBeReleasedInsideItsOwnHandler) {
  auto bus = open();
  ASSERT_TRUE(bus);
  std::atomic<bool> released{false};
  std::shared_ptr<Bus> holder = bus;
  std::unique_ptr<BusRegistration> subscription;
  subscription = bus->subscribeSignal(kTestSignalMatch, [&](const SignalMessage&) {
    subscription.reset();
    holder.reset();
    released = true;
  });
  bus->emitSignal(kTestSignalMatch.path, kTestSignalMatch.interface, kTestSignalMatch.member, {});
  bus.reset();
  EXPECT_TRUE(eventually([&] { return released.load(); }));
}

TEST_F(SessionBusTest, ALostBusFailsEveryLaterOperationAtOnce) {
  auto bus = open();
  ASSERT_TRUE(bus);
  daemon_.reset();
  EXPECT_TRUE(eventually([&] { return !bus->connected(); }));
  EXPECT_FALSE(
      bus->emitSignal(kTestSignalMatch.path, kTestSignalMatch.interface, kTestSignalMatch.member, {}));
  EXPECT_EQ(bus->subscribeSignal(kTestSignalMatch, [](const SignalMessage&) {}), nullptr);
  EXPECT_FALSE(
      bus->call({"org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId", {}},
                std::chrono::seconds(1))
          .ok());
}

// A service that answers later, from another thread, while its bus thread goes on serving: the caller's
// asynchronous call gets the late answer, a dropped reply answers NoReply, and nothing waits meanwhile.
TEST_F(SessionBusTest, DeferredAnswersArriveLaterAndADroppedReplyAnswersNoReply) {
  auto server = open();
  auto client = open();
  ASSERT_TRUE(server && client);
  std::mutex mutex;
  std::vector<std::shared_ptr<DeferredReply>> held;
  auto object = server->exportDeferredObject(
      "/org/example", "org.example", [&](const IncomingCall& call, std::shared_ptr<DeferredReply> reply) {
        if (call.member == "Drop")
          return;  // the reply goes out of scope unanswered
        std::lock_guard lock(mutex);
        held.push_back(std::move(reply));
      });
  ASSERT_NE(object, nullptr);

  std::atomic<int> answers = 0;
  MethodResult later;
  client->callAsync({server->uniqueName(), "/org/example", "org.example", "Wait", {}},
                    std::chrono::seconds(5), [&](const MethodResult& result) {
                      later = result;
                      ++answers;
                    });
  ASSERT_TRUE(eventually([&] {
    std::lock_guard lock(mutex);
    return held.size() == 1;
  }));
  // The server's bus thread is free: an ordinary call in between is answered at once.
  EXPECT_EQ(
      client->call({server->uniqueName(), "/org/example", "org.example", "Drop", {}}, std::chrono::seconds(5))
          .errorName,
      kErrorNoReply);
  std::thread([&] {
    std::lock_guard lock(mutex);
    held[0]->send(MethodResult{{}, {}, {BusValue::boolean(true)}});
    held[0]->send(MethodResult::failure(kErrorFailed, "a second answer is ignored"));
  }).join();
  ASSERT_TRUE(eventually([&] { return answers == 1; }));
  ASSERT_TRUE(later.ok()) << later.errorMessage;
  EXPECT_EQ(later.arguments, std::vector<BusValue>{BusValue::boolean(true)});
}

TEST_F(SessionBusTest, AConnectionThatLeavesIsAnnouncedByTheDaemon) {
  auto watcher = open();
  auto leaving = open();
  ASSERT_TRUE(watcher && leaving);
  Inbox inbox;
  auto subscription =
      watcher->subscribeSignal({kBusDaemonPath, kBusDaemonName, kNameOwnerChanged}, inbox.handler());
  const auto name = leaving->uniqueName();
  leaving.reset();
  ASSERT_TRUE(eventually([&] {
    for (const auto& message : inbox.messages())
      if (message.arguments.size() == 3 && message.arguments[0].asText() == name &&
          message.arguments[2].asText().empty())
        return message.sender == kBusDaemonName;
    return false;
  }));
}

}  // namespace
}  // namespace platform::ipc
