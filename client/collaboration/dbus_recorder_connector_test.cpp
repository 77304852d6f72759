#include "client/collaboration/dbus_recorder_connector.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ipc/fake_bus.h"
#include "recorder/protocol/kestrix_protocol.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

namespace ipc = platform::ipc;
namespace protocol = kestrix::protocol;
using namespace std::chrono_literals;

constexpr pid_t kRecorderPid = 4242;
constexpr const char* kRecorderPath = "/usr/libexec/kestrix/Kestrix";

// The recorder's side of the bus, as a test plays it: it answers StartLogging and StopLogging with true and
// records every call by its member name.
class FakeRecorder {
 public:
  explicit FakeRecorder(std::shared_ptr<ipc::FakeBusHub> hub) : bus(hub->connect({getuid(), kRecorderPid})) {
    EXPECT_TRUE(bus->requestName(protocol::kServiceName));
    object =
        bus->exportObject(protocol::kObjectPath, protocol::kInterface, [this](const ipc::IncomingCall& call) {
          std::string error;
          auto decoded = protocol::decodeCall(call.member, call.arguments, error);
          std::lock_guard lock(mutex);
          if (!decoded)
            return ipc::MethodResult::failure(ipc::kErrorFailed, error);
          std::string line = call.member;
          if (auto* start = std::get_if<protocol::StartLogging>(&*decoded))
            line += "(" + start->sessionId + ")";
          if (auto* subscribe = std::get_if<protocol::SubscribeForNewChunk>(&*decoded)) {
            receiver = subscribe->receiverPath;
            client = call.sender;
          }
          if (auto* synced = std::get_if<protocol::MarkChunkSynced>(&*decoded))
            line += "(" + std::to_string(synced->chunkId) + ", " + (synced->success ? "true" : "false") + ")";
          calls.push_back(line);
          if (call.member == "StartLogging" || call.member == "StopLogging")
            return ipc::MethodResult{{}, {}, {ipc::BusValue::boolean(true)}};
          return ipc::MethodResult{};
        });
  }
  std::vector<std::string> get() {
    std::lock_guard lock(mutex);
    return calls;
  }
  ipc::MethodResult deliver(const protocol::ChunkDelivery& chunk) {
    std::string path, destination;
    {
      std::lock_guard lock(mutex);
      path = receiver;
      destination = client;
    }
    return bus->call(
        {destination, path, protocol::kReceiverInterface, protocol::kNewChunk, protocol::encodeChunk(chunk)},
        2s);
  }

  std::shared_ptr<ipc::FakeBus> bus;
  std::unique_ptr<ipc::BusRegistration> object;
  std::mutex mutex;
  std::vector<std::string> calls;
  std::string receiver;
  std::string client;
};

class DbusRecorderConnectorTest : public ::testing::Test {
 protected:
  DbusRecorderConnector connector(std::string executable = kRecorderPath) {
    return DbusRecorderConnector({.bus = clientBus,
                                  .recorderExecutable = kRecorderPath,
                                  .executableOf = [executable](pid_t pid) -> std::optional<std::string> {
                                    if (pid == kRecorderPid)
                                      return executable;
                                    return std::nullopt;
                                  },
                                  .uid = getuid()});
  }

  std::shared_ptr<ipc::FakeBusHub> hub = ipc::FakeBusHub::make();
  std::shared_ptr<ipc::FakeBus> clientBus = hub->connect({getuid(), 1111});
  test::LogCapture log;
};

TEST_F(DbusRecorderConnectorTest, CallsReachTheRecorderAndAChunkComesBackToTheHandler) {
  FakeRecorder recorder(hub);
  auto link = connector();
  auto connection = link.connect(nullptr);
  ASSERT_TRUE(connection);

  std::atomic<int> started{-1};
  connection->startLogging("S1", {"bank.example"}, {"Keychain"}, [&](bool ok) { started = ok; });
  ASSERT_TRUE(test::eventually([&] { return started == 1; }));

  std::mutex mutex;
  std::optional<RecorderChunk> received;
  connection->subscribeForNewChunk([&](const RecorderChunk& chunk) {
    std::lock_guard lock(mutex);
    received = chunk;
  });
  ASSERT_TRUE(test::eventually([&] { return recorder.get().size() == 2; }));
  protocol::ChunkDelivery chunk;
  chunk.chunkId = 1;
  chunk.events.assign(200, nlohmann::json{{"type", "click"}, {"x", 5}});
  EXPECT_TRUE(recorder.deliver(chunk).ok());
  ASSERT_TRUE(test::eventually([&] {
    std::lock_guard lock(mutex);
    return received.has_value();
  }));
  EXPECT_EQ(received->chunkId, 1);
  EXPECT_EQ(received->events.size(), 200u);
  EXPECT_EQ(received->events[0]["x"], 5);
  EXPECT_FALSE(received->isLast);

  connection->markChunkSynced(1, true);
  connection->setSharedDisplay(3);
  EXPECT_TRUE(test::eventually([&] {
    return recorder.get() == std::vector<std::string>{"StartLogging(S1)", "SubscribeForNewChunk",
                                                      "MarkChunkSynced(1, true)", "SetSharedDisplay"};
  }));
  // The handler was for one chunk only.
  EXPECT_TRUE(recorder.deliver(chunk).ok());
}

TEST_F(DbusRecorderConnectorTest, ANameOwnerOfAnotherExecutableIsRefused) {
  FakeRecorder recorder(hub);
  auto link = connector("/tmp/impostor");
  EXPECT_EQ(link.connect(nullptr), nullptr);
  EXPECT_TRUE(log.waitForContaining(DbusRecorderConnector::kLogComponent,
                                    "owned by another program (/tmp/impostor)"));
  EXPECT_TRUE(recorder.get().empty());
}

TEST_F(DbusRecorderConnectorTest, TheRecorderLeavingTheBusIsTheInterruption) {
  auto recorder = std::make_unique<FakeRecorder>(hub);
  auto link = connector();
  std::atomic<int> interruptions{0};
  auto connection = link.connect([&] { ++interruptions; });
  ASSERT_TRUE(connection);
  recorder->bus->disconnect();
  EXPECT_TRUE(test::eventually([&] { return interruptions == 1; }));
  // Nothing is sent any more; a reply says "not started".
  std::atomic<int> started{-1};
  connection->startLogging("S1", {}, {}, [&](bool ok) { started = ok; });
  EXPECT_EQ(started, 0);
}

TEST_F(DbusRecorderConnectorTest, WithoutARecorderThereIsNoConnection) {
  auto link = connector();
  EXPECT_EQ(link.connect(nullptr), nullptr);
}

}  // namespace
}  // namespace orvanta
