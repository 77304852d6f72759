#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <mutex>
#include <set>

#include "platform/ipc/bus.h"
#include "recorder/protocol/kestrix_protocol.h"
#include "tests/integration/x11_test_support.h"
#include "tests/support/eventually.h"

namespace {

namespace ipc = platform::ipc;
namespace protocol = kestrix::protocol;
using orvanta::test::eventually;

constexpr const char* kReceiver = "/org/example/client";

// The client's side: a connection with a chunk receiver that answers every chunk as told.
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
          return ipc::MethodResult{{}, {}, {ipc::BusValue::boolean(synced_)}};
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
  void answerSynced(bool synced) {
    std::lock_guard lock(mutex_);
    synced_ = synced;
  }
  std::vector<protocol::ChunkDelivery> chunks() {
    std::lock_guard lock(mutex_);
    return chunks_;
  }
  std::vector<nlohmann::json> events() {
    std::vector<nlohmann::json> all;
    for (const auto& chunk : chunks())
      all.insert(all.end(), chunk.events.begin(), chunk.events.end());
    return all;
  }
  ipc::Bus& bus() { return *bus_; }

 private:
  std::shared_ptr<ipc::Bus> bus_;
  std::unique_ptr<ipc::BusRegistration> receiver_;
  std::mutex mutex_;
  bool synced_ = true;
  std::vector<protocol::ChunkDelivery> chunks_;
};

class RecorderServiceTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);
    std::string error;
    hasDisplay_ = xvfb_.start(error);
    // The recorder is started by the bus: it gets this test's folders (and display) through the bus.
    auto bus = ipc::openSessionBus().value_or(nullptr);
    ASSERT_NE(bus, nullptr);
    std::vector<std::pair<std::string, std::string>> variables;
    for (const char* name : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "DISPLAY"})
      if (const char* value = std::getenv(name))
        variables.emplace_back(name, value);
    std::vector<ipc::BusValue> entries;
    for (const auto& [name, value] : variables)
      entries.push_back(ipc::BusValue::dictEntry(ipc::BusValue::string(name), ipc::BusValue::string(value)));
    auto result = bus->call({ipc::kBusDaemonName,
                             ipc::kBusDaemonPath,
                             ipc::kBusDaemonName,
                             "UpdateActivationEnvironment",
                             {ipc::BusValue::array("{ss}", std::move(entries))}},
                            std::chrono::seconds(5));
    ASSERT_TRUE(result.ok()) << result.errorMessage;
  }

  orvanta::test::XvfbServer xvfb_;
  bool hasDisplay_ = false;
};

bool hasEvent(const std::vector<nlohmann::json>& events,
              const std::function<bool(const nlohmann::json&)>& match) {
  return std::any_of(events.begin(), events.end(), match);
}

TEST_F(RecorderServiceTest, TheBusStartsTheRecorderWhichRecordsAndHandsEverythingOverByTheStop) {
  Client client;
  EXPECT_FALSE(client.bus().nameOwner(protocol::kServiceName));
  ASSERT_TRUE(client.call(protocol::SubscribeForNewChunk{kReceiver}).ok());
  ASSERT_TRUE(client.bus().nameOwner(protocol::kServiceName));
  ASSERT_TRUE(client.callTrue(protocol::StartLogging{"S1", {}, {}}));
  // The "Send" button at (30, 130) from the top left; the window system's y runs up from the bottom (1080).
  client.call(protocol::ProcessEvent{false, 1, 30, 1080 - 130 - 1, 1, ""});
  client.call(protocol::ProcessEvent{false, 2, 30, 1080 - 130 - 1, 1, ""});
  client.call(protocol::LogRemoteCommand{"bash", "technician", "uptime", "secret details"});
  ASSERT_TRUE(eventually([&] { return !client.chunks().empty(); }));
  EXPECT_EQ(client.chunks()[0].chunkId, 1);

  ASSERT_TRUE(client.callTrue(protocol::StopLogging{}));
  auto chunks = client.chunks();
  ASSERT_GE(chunks.size(), 2u);
  EXPECT_TRUE(chunks.back().isLast);
  auto events = client.events();
  EXPECT_TRUE(hasEvent(events, [](const nlohmann::json& event) {
    return event.value("eventType", "") == "RemoteCommand" &&
           event["eventInfo"].value("command", "") == "uptime";
  }));
  EXPECT_TRUE(hasEvent(events, [&](const nlohmann::json& event) {
    if (event.value("eventType", "") != "Mouse")
      return false;
    const auto& info = event["eventInfo"];
    return !hasDisplay_ ||
           (info.value("mouseEventType", "") == "Click" &&
            info["elementInfo"].value("path", "").ends_with("Button:Send") && event.value("rc", false));
  }));
}

TEST_F(RecorderServiceTest, AKilledRecorderHandsItsRecordsOverOnceWhenTheSameSessionStartsAgain) {
  Client client;
  client.answerSynced(false);
  ASSERT_TRUE(client.call(protocol::SubscribeForNewChunk{kReceiver}).ok());
  ASSERT_TRUE(client.callTrue(protocol::StartLogging{"S2", {}, {}}));
  client.call(protocol::LogRemoteCommand{"bash", "technician", "one", ""});
  ASSERT_TRUE(eventually([&] { return client.chunks().size() == 1; }));

  auto recorder = client.bus().credentials(protocol::kServiceName);
  ASSERT_TRUE(recorder);
  kill(recorder->pid, SIGKILL);
  ASSERT_TRUE(eventually([&] { return !client.bus().nameOwner(protocol::kServiceName); }));

  client.answerSynced(true);
  ASSERT_TRUE(client.call(protocol::SubscribeForNewChunk{kReceiver}).ok());
  ASSERT_TRUE(client.callTrue(protocol::StartLogging{"S2", {}, {}}));
  ASSERT_TRUE(eventually([&] { return client.chunks().size() == 2; }));
  auto again = client.chunks()[1];
  EXPECT_EQ(again.chunkId, 1);  // a new recorder numbers from 1
  ASSERT_EQ(again.events.size(), 1u);
  EXPECT_EQ(again.events[0]["eventInfo"]["command"], "one");
  ASSERT_TRUE(client.callTrue(protocol::StopLogging{}));
  EXPECT_TRUE(client.chunks().back().events.empty());

  // Another session finds nothing of the earlier one.
  ASSERT_TRUE(client.callTrue(protocol::StartLogging{"S3", {}, {}}));
  ASSERT_TRUE(client.callTrue(protocol::StopLogging{}));
  EXPECT_TRUE(client.chunks().back().events.empty());
  EXPECT_EQ(client.events().size(), 2u);
}

TEST_F(RecorderServiceTest, KestrixctlStartsARecordingAndPrintsItsChunks) {
  orvanta::test::ChildProcess ctl;
  ASSERT_TRUE(ctl.start({KESTRIXCTL, "--command", "hello", "--wait", "0"}));
  std::vector<std::string> lines;
  while (auto line = ctl.readLine(std::chrono::seconds(60)))
    lines.push_back(*line);
  EXPECT_EQ(ctl.waitExit(std::chrono::seconds(30)), 0);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.front(), "started: yes");
  EXPECT_NE(lines[1].find("\"command\":\"hello\""), std::string::npos) << lines[1];
  EXPECT_EQ(lines.back(), "stopped: synced");
}

}  // namespace
