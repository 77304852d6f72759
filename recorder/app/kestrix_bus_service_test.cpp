#include "recorder/app/kestrix_bus_service.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/manual_scheduler.h"
#include "base/thread_dispatch_queue.h"
#include "platform/ipc/fake_bus.h"
#include "base/log/log.h"
#include "platform/x11/fake_display_list.h"
#include "recorder/accessibility/fake_desktop.h"
#include "tests/support/eventually.h"

namespace kestrix {
namespace {

namespace ipc = platform::ipc;
using orvanta::test::eventually;

constexpr const char* kReceiver = "/org/example/receiver";

// A client of the recorder on the fake bus: its chunk receiver answers as told (true, false, or nothing and
// a later MarkChunkSynced).
class TestClient {
 public:
  enum class Answer { synced, notSynced, later };

  TestClient(const std::shared_ptr<ipc::FakeBusHub>& hub, ipc::PeerCredentials credentials)
      : bus_(hub->connect(credentials)) {
    receiver_ =
        bus_->exportObject(kReceiver, protocol::kReceiverInterface, [this](const ipc::IncomingCall& call) {
          std::string error;
          auto chunk = protocol::decodeChunk(call.arguments, error);
          std::lock_guard lock(mutex_);
          chunks_.push_back(*chunk);
          switch (answer_) {
            case Answer::synced:
              return ipc::MethodResult{{}, {}, {ipc::BusValue::boolean(true)}};
            case Answer::notSynced:
              return ipc::MethodResult{{}, {}, {ipc::BusValue::boolean(false)}};
            case Answer::later:
              break;
          }
          return ipc::MethodResult{};
        });
  }

  ipc::MethodResult call(const protocol::KestrixCall& request) {
    return bus_->call({protocol::kServiceName, protocol::kObjectPath, protocol::kInterface,
                       protocol::memberName(request), protocol::encodeArguments(request)},
                      std::chrono::seconds(5));
  }
  // A call whose answer may come later.
  std::shared_future<ipc::MethodResult> callLater(const protocol::KestrixCall& request) {
    auto promise = std::make_shared<std::promise<ipc::MethodResult>>();
    bus_->callAsync({protocol::kServiceName, protocol::kObjectPath, protocol::kInterface,
                     protocol::memberName(request), protocol::encodeArguments(request)},
                    std::chrono::seconds(5),
                    [promise](const ipc::MethodResult& result) { promise->set_value(result); });
    return promise->get_future().share();
  }

  void answerWith(Answer answer) {
    std::lock_guard lock(mutex_);
    answer_ = answer;
  }
  std::vector<protocol::ChunkDelivery> chunks() {
    std::lock_guard lock(mutex_);
    return chunks_;
  }
  ipc::FakeBus& bus() { return *bus_; }

 private:
  std::shared_ptr<ipc::FakeBus> bus_;
  std::unique_ptr<ipc::BusRegistration> receiver_;
  std::mutex mutex_;
  Answer answer_ = Answer::synced;
  std::vector<protocol::ChunkDelivery> chunks_;
};

bool answered(const ipc::MethodResult& result, bool value) {
  return result.ok() && result.arguments == std::vector<ipc::BusValue>{ipc::BusValue::boolean(value)};
}

class KestrixBusServiceTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("kestrix-bus-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder_);
  }
  void TearDown() override {
    service_.reset();
    main_.stop();
    std::filesystem::remove_all(folder_);
  }

  void startService(std::optional<std::filesystem::path> clientExecutable = std::nullopt) {
    auto layout = std::make_shared<const ScreenLayout>(std::make_shared<platform::FakeDisplayList>(
        std::vector<platform::DisplayInfo>{platform::FakeDisplayList::display(1, {0, 0, 1000, 800}, true)}));
    auto file = std::make_shared<RecordingFile>(folder_ / "slog.json");
    auto sessions = std::make_shared<MemorySessionIdStore>();
    auto claim = std::make_shared<std::atomic<bool>>(false);
    auto mainQueue = main_.executor();
    auto makeService = [=, scheduler = scheduler_] {
      OVLoggingServiceEnvironment environment;
      environment.scheduler = scheduler;
      environment.mainQueue = mainQueue;
      environment.serialQueue = mainQueue;
      environment.file = file;
      environment.sessionIds = sessions;
      environment.screenLayout = layout;
      environment.sharedDisplayFilter = std::make_shared<OVSharedDisplayFilter>(layout);
      environment.recordingClaim = claim;
      environment.timestamp = [] { return int64_t{1000}; };
      environment.budgetClock = [] { return std::chrono::steady_clock::time_point{}; };
      return OVLoggingService::make(std::move(environment));
    };
    CallerCheck check(getuid(), std::move(clientExecutable),
                      [](pid_t pid) -> std::optional<std::filesystem::path> {
                        return pid == 4242 ? std::filesystem::path("/opt/orvanta/Orvanta")
                                           : std::filesystem::path("/usr/bin/other");
                      });
    service_ = KestrixBusService::start(
        {hub_->connect({getuid(), 1}), mainQueue, makeService, std::move(check), [this] { ++idle_; }, {}});
    ASSERT_NE(service_, nullptr);
  }

  std::shared_ptr<ipc::FakeBusHub> hub_ = ipc::FakeBusHub::make();
  std::shared_ptr<orvanta::ManualScheduler> scheduler_ = std::make_shared<orvanta::ManualScheduler>();
  orvanta::ThreadDispatchQueue main_{"Main"};
  FakeDesktop desktop_{platform::FakeAccessibilityBackend::fromJson(
      {{"trusted", true}, {"applications", nlohmann::json::array()}})};
  std::filesystem::path folder_;
  std::shared_ptr<KestrixBusService> service_;
  std::atomic<int> idle_ = 0;
};

TEST_F(KestrixBusServiceTest, ChunksReachTheClientsReceiverAndTheReplyAcknowledgesThem) {
  startService();
  TestClient client(hub_, {getuid(), 300});
  ASSERT_TRUE(client.call(protocol::SubscribeForNewChunk{kReceiver}).ok());
  ASSERT_TRUE(answered(client.call(protocol::StartLogging{"S1", {}, {"Mail"}}), true));
  ASSERT_TRUE(client.call(protocol::LogRemoteCommand{"bash", "technician", "uptime", ""}).ok());
  ASSERT_TRUE(eventually([&] { return client.chunks().size() == 1; }));
  EXPECT_EQ(client.chunks()[0].chunkId, 1);
  EXPECT_EQ(client.chunks()[0].events.at(0).at("eventInfo").at("command"), "uptime");

  // The reply acknowledged it: the stop's last chunk is empty, and the stop answers with its reply.
  EXPECT_TRUE(answered(client.call(protocol::StopLogging{}), true));
  auto chunks = client.chunks();
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[1].chunkId, 2);
  EXPECT_TRUE(chunks[1].isLast);
  EXPECT_TRUE(chunks[1].events.empty());
}

TEST_F(KestrixBusServiceTest, AStopWaitsForTheAcknowledgementThatComesByMarkChunkSynced) {
  startService();
  TestClient client(hub_, {getuid(), 300});
  client.answerWith(TestClient::Answer::later);
  client.call(protocol::SubscribeForNewChunk{kReceiver});
  ASSERT_TRUE(answered(client.call(protocol::StartLogging{"S1", {}, {}}), true));
  client.call(protocol::LogRemoteCommand{"bash", "technician", "ls", ""});
  ASSERT_TRUE(eventually([&] { return client.chunks().size() == 1; }));

  auto stopped = client.callLater(protocol::StopLogging{});
  hub_->drain();
  main_.sync([] {});
  EXPECT_EQ(stopped.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  client.call(protocol::MarkChunkSynced{1, true});
  ASSERT_TRUE(eventually([&] { return client.chunks().size() == 2; }));
  EXPECT_EQ(stopped.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  client.call(protocol::MarkChunkSynced{2, false});
  EXPECT_TRUE(answered(stopped.get(), false));
}

TEST_F(KestrixBusServiceTest, CallersOfAnotherUserOrAnotherProgramAreRefused) {
  startService("/opt/orvanta/Orvanta");
  // The service logs on its own threads, a leaving client's line also after the sink was put back: the sink
  // keeps the lines alive, and they are read under their lock.
  struct Lines {
    std::mutex mutex;
    std::vector<std::string> lines;
  };
  auto captured = std::make_shared<Lines>();
  platform::setLogSink([captured](platform::LogLevel, std::string_view, std::string_view message) {
    std::lock_guard lock(captured->mutex);
    captured->lines.emplace_back(message);
  });
  struct Case {
    ipc::PeerCredentials caller;
    const char* errorName;
  };
  for (const auto& item : {Case{{getuid() + 1, 4242}, ipc::kErrorAccessDenied},
                           Case{{getuid(), 999}, ipc::kErrorAccessDenied}, Case{{getuid(), 4242}, ""}}) {
    TestClient client(hub_, item.caller);
    auto result = client.call(protocol::StartLogging{"S1", {}, {}});
    EXPECT_EQ(result.errorName, item.errorName) << item.caller.uid << " " << item.caller.pid;
  }
  platform::setLogSink(nullptr);
  std::lock_guard lock(captured->mutex);
  const auto& lines = captured->lines;
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.starts_with("Refusing StartLogging"); }),
            2);
}

TEST_F(KestrixBusServiceTest, ArgumentsOfOtherTypesAreRefusedAndALeavingClientFreesTheRecording) {
  startService();
  auto first = std::make_unique<TestClient>(hub_, ipc::PeerCredentials{getuid(), 300});
  auto bad = first->bus().call({protocol::kServiceName,
                                protocol::kObjectPath,
                                protocol::kInterface,
                                "StartLogging",
                                {ipc::BusValue::int32(5)}},
                               std::chrono::seconds(5));
  EXPECT_EQ(bad.errorName, ipc::kErrorInvalidArgs);
  ASSERT_TRUE(answered(first->call(protocol::StartLogging{"S1", {}, {}}), true));

  TestClient second(hub_, {getuid(), 301});
  EXPECT_TRUE(answered(second.call(protocol::StartLogging{"S1", {}, {}}), false));
  first.reset();
  ASSERT_TRUE(
      eventually([&] { return main_.sync([&] { return service_->clientCount(); }) == std::size_t{1}; }));
  EXPECT_TRUE(answered(second.call(protocol::StartLogging{"S1", {}, {}}), true));
}

}  // namespace
}  // namespace kestrix
