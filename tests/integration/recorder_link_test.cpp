#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/collaboration/dbus_recorder_connector.h"
#include "client/collaboration/enhanced_logging_controller.h"
#include "client/collaboration/the_enhanced_logging_service.h"
#include "client/framework/observe/published.h"
#include "client/transport/fake_transport_registry.h"
#include "recorder/protocol/kestrix_protocol.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

namespace ipc = platform::ipc;
namespace protocol = kestrix::protocol;
using namespace std::chrono_literals;
using State = EnhancedLoggingModel::EnhancedLoggingState;
using Json = platform::socketio::Json;

template <typename M>
class Source final : public ProvidesData<M> {
 public:
  M data() const override { return model.get(); }
  Publisher<M> dataPublisher() const override { return model.publisher(); }
  Published<M> model;
};

class Models final : public ServiceBase, public DataModelService {
 public:
  std::optional<AnyDataProvider> providerFor(std::type_index type, DataProviderService::Request) override {
    if (type == typeid(StreamingModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<StreamingModel>>(streaming));
    if (type == typeid(SessionModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<SessionModel>>(sessions));
    return std::nullopt;
  }
  std::shared_ptr<Source<StreamingModel>> streaming = std::make_shared<Source<StreamingModel>>();
  std::shared_ptr<Source<SessionModel>> sessions = std::make_shared<Source<SessionModel>>();
};

SessionModel recordedSession() {
  SessionModel model;
  model.sessionID = "S1";
  SupportConfig config;
  config.summaryEnabled = true;
  model.sessionConfig = config;
  model.state = SessionModel::SessionState::started();
  model.configuration.attendeeList["t1"] = Viewer{};
  return model;
}

class RecorderLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);
    bus = ipc::openSessionBus().value_or(nullptr);
    ASSERT_NE(bus, nullptr);
    // The recorder started by the bus gets this test's folders.
    std::vector<ipc::BusValue> entries;
    for (const char* name : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "DISPLAY"})
      if (const char* value = std::getenv(name))
        entries.push_back(
            ipc::BusValue::dictEntry(ipc::BusValue::string(name), ipc::BusValue::string(value)));
    auto result = bus->call({ipc::kBusDaemonName,
                             ipc::kBusDaemonPath,
                             ipc::kBusDaemonName,
                             "UpdateActivationEnvironment",
                             {ipc::BusValue::array("{ss}", std::move(entries))}},
                            5s);
    ASSERT_TRUE(result.ok()) << result.errorMessage;
    StreamingModel streaming;
    streaming.currentDisplayID = 7;
    models->streaming->model.set(streaming);
  }
  void TearDown() override {
    if (loop)
      loop->stop();
  }

  void make(std::string executable = KESTRIX_BINARY) {
    service = std::make_shared<TheEnhancedLoggingService>(std::make_shared<DbusRecorderConnector>(
        DbusRecorderConnector::Options{.bus = bus,
                                       .recorderExecutable = std::move(executable),
                                       .executableOf = nullptr,
                                       .uid = getuid()}));
    loop = makeController<EnhancedLoggingController>(EnhancedLoggingController::Options{
        .enhancedLogging = service, .dataModel = models, .channel = channel});
    loop->start();
  }

  // The next chunk upload, answered with `answer`.
  std::optional<Json> answerUpload(const Json& answer) {
    std::optional<FakeSocketService::Emitted> upload;
    const bool seen = test::eventually(
        [&] {
          for (const auto& sent : registry.socket->emitted())
            if (sent.event == "command" && sent.items[1] == "uploadChunkedData") {
              upload = sent;
              return true;
            }
          return false;
        },
        30s);
    if (!seen)
      return std::nullopt;
    registry.socket->clearEmitted();
    upload->completion(answer);
    return upload->items;
  }

  std::shared_ptr<ipc::Bus> bus;
  test::FakeTransportRegistry registry;
  std::shared_ptr<EnhancedLogChannel> channel = std::make_shared<EnhancedLogChannel>(registry.provider());
  std::shared_ptr<Models> models = std::make_shared<Models>();
  std::shared_ptr<TheEnhancedLoggingService> service;
  std::shared_ptr<EnhancedLoggingController> loop;
  test::LogCapture log;
};

TEST_F(RecorderLinkTest, ASessionIsRecordedItsChunksUploadedAndTheStopHandsOverTheRest) {
  make();
  models->sessions->model.set(recordedSession());
  ASSERT_TRUE(test::eventually([&] { return loop->model().state == State::started; }, 30s));
  service->logRemoteCommand("bash", "technician", "uptime", "");
  auto first = answerUpload(Json::array({"OK"}));
  ASSERT_TRUE(first);
  EXPECT_EQ((*first)[0], "enhanced_log");
  EXPECT_EQ((*first)[2]["isLastChunk"], false);
  EXPECT_GE((*first)[2]["data"].size(), 1u);

  loop->dispatchEventSync(EnhancedLoggingExternalEvent{EnhancedLoggingExternalEvent::Stop{}});
  auto last = answerUpload(Json::array());
  ASSERT_TRUE(last);
  EXPECT_EQ((*last)[2]["isLastChunk"], true);
  EXPECT_TRUE(test::eventually([&] { return loop->model().state == State::stopped; }, 30s));
  EXPECT_EQ(service->connection(), nullptr);
}

TEST_F(RecorderLinkTest, AKilledRecorderIsLoggedAndRecordingStartsAgainWithChunkOne) {
  make();
  models->sessions->model.set(recordedSession());
  ASSERT_TRUE(test::eventually([&] { return loop->model().state == State::started; }, 30s));
  auto recorder = bus->credentials(protocol::kServiceName);
  ASSERT_TRUE(recorder);
  kill(recorder->pid, SIGKILL);
  EXPECT_TRUE(log.waitFor("Enhanced Logging Service", "XPC Connection did interrupt", 30s));
  ASSERT_TRUE(test::eventually(
      [&] {
        auto again = bus->credentials(protocol::kServiceName);
        return again && again->pid != recorder->pid && loop->model().state == State::started;
      },
      30s));
  service->logRemoteCommand("bash", "technician", "after", "");
  EXPECT_TRUE(answerUpload(Json::array({"OK"})));
  EXPECT_TRUE(log.waitFor("Enhanced Logging Service", "Received new chunk with id: 1 from XPC service", 30s));
}

TEST_F(RecorderLinkTest, ARecorderOfAnotherExecutableIsRefused) {
  make("/usr/bin/true");
  models->sessions->model.set(recordedSession());
  EXPECT_TRUE(log.waitForContaining("Enhanced Logging Service", "owned by another program", 30s));
  EXPECT_EQ(loop->model().state, State::starting);
  loop->dispatchEventSync(EnhancedLoggingExternalEvent{EnhancedLoggingExternalEvent::Stop{}});
  EXPECT_TRUE(test::eventually([&] { return loop->model().state == State::stopped; }));
}

}  // namespace
}  // namespace orvanta
