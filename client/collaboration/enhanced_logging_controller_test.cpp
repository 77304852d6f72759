#include "client/collaboration/enhanced_logging_controller.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "base/manual_scheduler.h"
#include "client/framework/observe/published.h"
#include "client/transport/fake_transport_registry.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"
#include "tests/support/reducer_table.h"

namespace orvanta {

void PrintTo(const EnhancedLoggingModel& model, std::ostream* out) {
  *out << model.stateDescription();
}
void PrintTo(const EnhancedLoggingEffect& effect, std::ostream* out) {
  static const char* names[] = {"start", "stop", "pause", "resume", "closeConnection"};
  *out << names[effect.value.index()];
  if (const auto* stop = std::get_if<EnhancedLoggingEffect::Stop>(&effect.value))
    *out << (stop->recording ? "(recording)" : "");
}

namespace {

using namespace std::chrono_literals;
using State = EnhancedLoggingModel::EnhancedLoggingState;
using External = EnhancedLoggingExternalEvent;
using Feedback = EnhancedLoggingEffectsFeedbackEvent;
using Effect = EnhancedLoggingEffect;
using OrderedJson = nlohmann::ordered_json;

EnhancedLoggingModel in(State state) {
  EnhancedLoggingModel model;
  model.state = state;
  return model;
}

TEST(EnhancedLoggingReducerTest, EveryRowOfTheTable) {
  using Case =
      test::ReducerCase<EnhancedLoggingModel, EnhancedLoggingControllerBase::Event, EnhancedLoggingEffect>;
  EnhancedLoggingModel dated = in(State::stopped);
  dated.startDate = std::chrono::system_clock::time_point(std::chrono::seconds(5));
  test::expectReducerTable(
      &reduceEnhancedLogging,
      std::vector<Case>{
          {"start clears the date",
           dated,
           External{External::Start{}},
           in(State::starting),
           {Effect{Effect::Start{}}}},
          {"stop while starting closes at once",
           in(State::starting),
           External{External::Stop{}},
           in(State::stopped),
           {Effect{Effect::CloseConnection{}}}},
          {"stop while started",
           in(State::started),
           External{External::Stop{}},
           in(State::started),
           {Effect{Effect::Stop{true}}}},
          {"stop while paused ends the recording too",
           in(State::paused),
           External{External::Stop{}},
           in(State::paused),
           {Effect{Effect::Stop{true}}}},
          {"stop while stopped",
           in(State::stopped),
           External{External::Stop{}},
           in(State::stopped),
           {Effect{Effect::Stop{false}}}},
          {"pause",
           in(State::started),
           External{External::Pause{}},
           in(State::paused),
           {Effect{Effect::Pause{}}}},
          {"resume",
           in(State::paused),
           External{External::Resume{}},
           in(State::started),
           {Effect{Effect::Resume{}}}},
          {"did start", in(State::starting), Feedback{Feedback::DidStart{}}, in(State::started), {}},
          {"did stop", in(State::started), Feedback{Feedback::DidStop{}}, in(State::stopped), {}},
      });
}

SessionModel session(bool summary, bool started, bool technician, std::optional<std::string> id = "S1") {
  SessionModel model;
  model.sessionID = std::move(id);
  if (summary) {
    SupportConfig config;
    config.summaryEnabled = true;
    config.aiSummaryPrivacy.emplace();
    config.aiSummaryPrivacy->blackListURLs = std::vector<std::string>{"bank.example"};
    config.aiSummaryPrivacy->blackListProcesses = std::vector<std::string>{"Keychain"};
    model.sessionConfig = config;
  }
  if (started)
    model.state = SessionModel::SessionState::started();
  if (technician)
    model.configuration.attendeeList["t1"] = Viewer{};
  return model;
}

TEST(EnhancedLoggingTriggerTest, ASessionStartsRecordingOnlyWhenEverythingHolds) {
  struct Row {
    const char* name;
    SessionModel session;
    State state;
    bool starts;
  };
  const std::vector<Row> rows = {
      {"all holds", session(true, true, true), State::stopped, true},
      {"again while starting", session(true, true, true), State::starting, true},
      {"while paused", session(true, true, true), State::paused, true},
      {"already recording", session(true, true, true), State::started, false},
      {"summary off", session(false, true, true), State::stopped, false},
      {"not started", session(true, false, true), State::stopped, false},
      {"no technician yet", session(true, true, false), State::stopped, false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(sessionStartsRecording(row.session, row.state), row.starts) << row.name;
}

// The recorder's side of one connection, as the test plays it.
class FakeConnection final : public RecorderConnection {
 public:
  void startLogging(const std::string& id,
                    const std::vector<std::string>& urls,
                    const std::vector<std::string>& apps,
                    Reply reply) override {
    std::string call = "startLogging(" + id;
    for (const auto& url : urls)
      call += " " + url;
    for (const auto& app : apps)
      call += " " + app;
    add(call + ")");
    if (answerStart)
      reply(*answerStart);
  }
  void stopLogging(Reply reply) override {
    add("stopLogging");
    std::lock_guard lock(mutex);
    stopReply = std::move(reply);
  }
  void subscribeForNewChunk(ChunkHandler handler) override {
    std::lock_guard lock(mutex);
    chunkHandler = std::move(handler);
  }
  void markChunkSynced(int64_t id, bool success) override {
    add("markChunkSynced(" + std::to_string(id) + ", " + (success ? "true" : "false") + ")");
  }
  void pause() override { add("pause"); }
  void resume() override { add("resume"); }
  void setSharedDisplay(uint32_t id) override { add("setSharedDisplay(" + std::to_string(id) + ")"); }
  void processEvent(bool isLocal, uint64_t type, double, double, int64_t marker, const std::string&)
      override {
    add("processEvent(" + std::string(isLocal ? "local" : "foreign") + ", " + std::to_string(type) + ", " +
        std::to_string(marker) + ")");
  }
  void logRemoteCommand(const std::string&,
                        const std::string&,
                        const std::string& command,
                        const std::string&) override {
    add("logRemoteCommand(" + command + ")");
  }
  void invalidate() override { add("invalidate"); }

  void add(std::string call) {
    std::lock_guard lock(mutex);
    calls.push_back(std::move(call));
  }
  std::vector<std::string> get() {
    std::lock_guard lock(mutex);
    return calls;
  }
  void deliver(RecorderChunk chunk) {
    ChunkHandler handler;
    {
      std::lock_guard lock(mutex);
      handler = std::exchange(chunkHandler, nullptr);
    }
    ASSERT_TRUE(handler);
    handler(chunk);
  }

  std::optional<bool> answerStart = true;
  std::mutex mutex;
  std::vector<std::string> calls;
  ChunkHandler chunkHandler;
  Reply stopReply;
};

class FakeConnector final : public RecorderConnector {
 public:
  std::shared_ptr<RecorderConnection> connect(std::function<void()> onInterrupted) override {
    std::lock_guard lock(mutex);
    auto connection = std::make_shared<FakeConnection>();
    connection->answerStart = answerStart;
    connections.push_back(connection);
    interrupts.push_back(std::move(onInterrupted));
    return connection;
  }
  std::shared_ptr<FakeConnection> last() {
    std::lock_guard lock(mutex);
    return connections.empty() ? nullptr : connections.back();
  }
  std::size_t count() {
    std::lock_guard lock(mutex);
    return connections.size();
  }
  std::optional<bool> answerStart = true;
  std::mutex mutex;
  std::vector<std::shared_ptr<FakeConnection>> connections;
  std::vector<std::function<void()>> interrupts;
};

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
    if (type == typeid(SessionModel) && hasSession)
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<SessionModel>>(sessions));
    return std::nullopt;
  }
  void share(uint32_t display) {
    StreamingModel model;
    model.currentDisplayID = display;
    streaming->model.set(model);
  }
  bool hasSession = true;
  std::shared_ptr<Source<StreamingModel>> streaming = std::make_shared<Source<StreamingModel>>();
  std::shared_ptr<Source<SessionModel>> sessions = std::make_shared<Source<SessionModel>>();
};

class EnhancedLoggingControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { models->share(3); }
  void TearDown() override {
    if (loop)
      loop->stop();
    std::weak_ptr<EnhancedLoggingController> gone = loop;
    loop.reset();
    EXPECT_TRUE(gone.expired()) << "the controller outlives its test: " << gone.use_count();
  }

  void make() {
    loop = makeController<EnhancedLoggingController>(EnhancedLoggingController::Options{
        .enhancedLogging = service,
        .dataModel = models,
        .channel = channel,
        .scheduler = scheduler,
        .clickMonitor =
            [this](std::function<void(const RecordedClick&)> sink) {
              std::lock_guard lock(clickMutex);
              clicks = std::move(sink);
              auto handle = std::make_shared<int>(0);
              clickHandle = handle;
              return std::static_pointer_cast<void>(handle);
            },
    });
    loop->start();
  }
  bool stateIs(State state) {
    return test::eventually([&] { return loop->model().state == state; }, 5s);
  }
  bool connectionSaid(std::shared_ptr<FakeConnection> connection, std::vector<std::string> calls) {
    return test::eventually([&] { return connection && connection->get() == calls; }, 5s);
  }
  // Starts a recording of session "S1" on display 3.
  std::shared_ptr<FakeConnection> record() {
    models->sessions->model.set(session(true, true, true));
    EXPECT_TRUE(stateIs(State::started));
    auto connection = connector->last();
    EXPECT_TRUE(
        connectionSaid(connection, {"startLogging(S1 bank.example Keychain)", "setSharedDisplay(3)"}));
    return connection;
  }

  test::FakeTransportRegistry registry;
  std::shared_ptr<EnhancedLogChannel> channel = std::make_shared<EnhancedLogChannel>(registry.provider());
  std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
  std::shared_ptr<FakeConnector> connector = std::make_shared<FakeConnector>();
  std::shared_ptr<TheEnhancedLoggingService> service = std::make_shared<TheEnhancedLoggingService>(connector);
  std::shared_ptr<Models> models = std::make_shared<Models>();
  std::shared_ptr<EnhancedLoggingController> loop;
  std::mutex clickMutex;
  std::function<void(const RecordedClick&)> clicks;
  std::weak_ptr<int> clickHandle;
  test::LogCapture log;
};

TEST_F(EnhancedLoggingControllerTest, ARecordingStartsWithTheSessionAndTellsEachDistinctSharedDisplay) {
  make();
  models->sessions->model.set(session(true, true, false));
  models->sessions->model.set(session(false, true, true));
  EXPECT_EQ(connector->count(), 0u);
  auto connection = record();
  models->share(3);
  models->share(5);
  models->share(5);
  EXPECT_TRUE(connectionSaid(
      connection, {"startLogging(S1 bank.example Keychain)", "setSharedDisplay(3)", "setSharedDisplay(5)"}));
  EXPECT_TRUE(log.waitFor("Enhanced Logging Service", "XPC and Enhanced Logging has started"));
}

TEST_F(EnhancedLoggingControllerTest, EveryChunkIsUploadedAndReportedSyncedOrNot) {
  make();
  auto connection = record();
  std::vector<OrderedJson> events(200, OrderedJson{{"type", "click"}});
  struct Row {
    const char* name;
    OrderedJson answer;
    const char* mark;
  };
  const std::vector<Row> rows = {{"empty answer", OrderedJson::array(), "markChunkSynced(1, true)"},
                                 {"ok", OrderedJson::array({"OK"}), "markChunkSynced(2, true)"},
                                 {"time-out", OrderedJson::array({"NO ACK"}), "markChunkSynced(3, false)"}};
  int64_t id = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    registry.socket->clearEmitted();
    connection->deliver(RecorderChunk{++id, events, false});
    const auto sent = registry.socket->emitted();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].items[0], "enhanced_log");
    EXPECT_EQ(sent[0].items[1], "uploadChunkedData");
    EXPECT_EQ(sent[0].items[2]["data"].size(), 200u);
    EXPECT_EQ(sent[0].items[2]["isLastChunk"], false);
    sent[0].completion(row.answer);
    EXPECT_EQ(connection->get().back(), row.mark);
  }
  // The last chunk of an empty recording.
  registry.socket->clearEmitted();
  connection->deliver(RecorderChunk{++id, {}, true});
  EXPECT_EQ(registry.socket->emitted().at(0).items[2],
            OrderedJson::parse(R"({"data": [], "isLastChunk": true})"));
}

TEST_F(EnhancedLoggingControllerTest, WithoutAnAnswerToTheStopRequestTheLoopStopsAfterTenSeconds) {
  make();
  auto connection = record();
  loop->dispatchEventSync(External{External::Stop{}});
  ASSERT_TRUE(test::eventually([&] { return connection->get().back() == "stopLogging"; }));
  scheduler->advance(9999ms);
  EXPECT_EQ(loop->model().state, State::started);
  scheduler->advance(1ms);
  EXPECT_TRUE(stateIs(State::stopped));
  EXPECT_EQ(connection->get().back(), "invalidate");
  EXPECT_EQ(service->connection(), nullptr);
  // A late answer changes nothing.
  connection->stopReply(true);
  EXPECT_EQ(loop->model().state, State::stopped);
}

TEST_F(EnhancedLoggingControllerTest, AStopWhileStartingClosesWithoutAStopRequest) {
  connector->answerStart = false;  // the recorder refuses
  make();
  models->sessions->model.set(session(true, true, true));
  ASSERT_TRUE(test::eventually([&] { return connector->last() != nullptr; }));
  auto connection = connector->last();
  EXPECT_TRUE(log.waitFor("Enhanced Logging Service", "XPC and Enhanced Logging failed to start"));
  EXPECT_EQ(loop->model().state, State::starting);
  loop->dispatchEventSync(External{External::Stop{}});
  EXPECT_TRUE(stateIs(State::stopped));
  EXPECT_TRUE(connectionSaid(connection, {"startLogging(S1 bank.example Keychain)", "invalidate"}));
}

TEST_F(EnhancedLoggingControllerTest, AnInterruptedRecorderIsConnectedAgainAndRecordingRestarts) {
  make();
  auto first = record();
  connector->interrupts.back()();
  EXPECT_TRUE(log.waitFor("Enhanced Logging Service", "XPC Connection did interrupt"));
  ASSERT_TRUE(test::eventually([&] { return connector->count() == 2; }));
  EXPECT_TRUE(stateIs(State::started));
  EXPECT_EQ(first->get().back(), "invalidate");
  EXPECT_TRUE(
      connectionSaid(connector->last(), {"startLogging(S1 bank.example Keychain)", "setSharedDisplay(3)"}));
}

TEST_F(EnhancedLoggingControllerTest, WithoutASessionIdTheRecorderGetsZeros) {
  make();
  models->sessions->model.set(session(true, true, true, std::nullopt));
  ASSERT_TRUE(stateIs(State::started));
  EXPECT_EQ(connector->last()->get().front(), "startLogging(000000 bank.example Keychain)");
}

TEST_F(EnhancedLoggingControllerTest, ClicksReachTheRecorderFromStartToStop) {
  make();
  auto connection = record();
  {
    std::lock_guard lock(clickMutex);
    clicks(RecordedClick{false, 1, 10, 20, 1});
    clicks(RecordedClick{true, 2, 10, 20, 0});
  }
  EXPECT_EQ(connection->get()[2], "processEvent(foreign, 1, 1)");
  EXPECT_EQ(connection->get()[3], "processEvent(local, 2, 0)");
  loop->dispatchEventSync(External{External::Stop{}});
  EXPECT_TRUE(test::eventually([&] { return clickHandle.expired(); }));
  connection->stopReply(true);
  EXPECT_TRUE(stateIs(State::stopped));
}

TEST_F(EnhancedLoggingControllerTest, AStopWithoutRecordingStillEndsStopped) {
  make();
  loop->dispatchEventSync(External{External::Stop{}});
  EXPECT_TRUE(stateIs(State::stopped));
  EXPECT_EQ(connector->count(), 0u);
}

}  // namespace
}  // namespace orvanta
