#include "client/media/streaming/streaming_controller.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/manual_scheduler.h"
#include "client/framework/observe/published.h"
#include "client/framework/services/service_base.h"
#include "platform/awake/fake_awake.h"
#include "tests/support/eventually.h"

namespace orvanta {
namespace {

using Kind = StreamingModel::StreamingState::Kind;
using External = StreamingExternalEvent;
using User = StreamingUserEvent;
using Socket = platform::socketio::SocketIoStatus;
using namespace std::chrono_literals;

// Every call the loop makes of the bridge and the channels, in order, as short texts.
class CallLog {
 public:
  void add(std::string call) {
    std::lock_guard guard(lock_);
    calls_.push_back(std::move(call));
  }
  std::vector<std::string> take() {
    std::lock_guard guard(lock_);
    return std::exchange(calls_, {});
  }
  int count(const std::string& call) const {
    std::lock_guard guard(lock_);
    return static_cast<int>(std::count(calls_.begin(), calls_.end(), call));
  }

 private:
  mutable std::mutex lock_;
  std::vector<std::string> calls_;
};

class FakeMedia final : public ServiceBase, public MediaService {
 public:
  explicit FakeMedia(CallLog& log) : log_(log) {}
  void restart() override { log_.add("restart"); }
  void stop(std::function<void(std::optional<nlohmann::json>)>) override { log_.add("stop"); }
  void pause() override { log_.add("pause"); }
  void switchScreen(uint32_t id) override { log_.add("switchScreen " + std::to_string(id)); }
  void setOutputFormat(double width, double height) override {
    log_.add("outputFormat " + std::to_string(static_cast<int>(width)) + "x" +
             std::to_string(static_cast<int>(height)));
  }
  void setFrameRate(int rate) override { log_.add("frameRate " + std::to_string(rate)); }
  void applyOutputFormat() override { log_.add("applyOutputFormat"); }
  StreamState streamState() const override { return state.load(); }
  std::atomic<StreamState> state{StreamState::active};

 private:
  CallLog& log_;
};

TransportModel transport(Socket socket, std::optional<MediaServiceFailure> failure = std::nullopt) {
  TransportModel model;
  model.type = TransportModel::StreamingTransportType::socket;
  model.socketState = socket;
  model.fatalError = std::move(failure);
  return model;
}

StreamingDisplay streamingControllerDisplay(uint32_t id,
                                            std::string physical,
                                            double width = 1920,
                                            double height = 1080) {
  StreamingDisplay item;
  item.id = id;
  item.physicalID = std::move(physical);
  item.resolution = {width, height};
  item.frame = {0, 0, width, height};
  return item;
}

struct Fixture {
  CallLog log;
  std::shared_ptr<FakeMedia> media = std::make_shared<FakeMedia>(log);
  std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
  std::shared_ptr<platform::awake::FakeAwakeHolds> holds =
      std::make_shared<platform::awake::FakeAwakeHolds>();
  Published<TransportModel> transports{transport(Socket::connecting)};
  std::mutex lock;
  std::optional<SessionModel> session;
  std::vector<uint32_t> screens{1, 2};
  std::vector<std::pair<std::string, uint32_t>> stored;
  std::atomic<int> delegateSets{0};
  std::atomic<int> delegateClears{0};
  std::atomic<bool> reachable{true};
  std::shared_ptr<StreamingController> loop;

  explicit Fixture(bool rootRun = false) {
    SessionModel model;
    model.sessionID = "session-1";
    model.state = SessionModel::SessionState::started();
    session = model;
    StreamingController::Links links;
    links.media = media;
    links.transportModel = [this] { return std::optional<TransportModel>(transports.get()); };
    links.transportModels = [this] { return transports.publisher(); };
    links.sessionModel = [this] {
      std::lock_guard guard(lock);
      return session;
    };
    links.startTransport = [this] { log.add("transport start"); };
    links.hidePrivacyCurtain = [this] { log.add("hide curtain"); };
    links.sendTiles = [this](uint32_t id) { log.add("tiles " + std::to_string(id)); };
    links.sendDynamicStream = [this] { log.add("dynamicStream"); };
    links.sendRoomSettings = [this] { log.add("room settings"); };
    links.sendHostBandwidth = [this] { log.add("bandwidth"); };
    links.setStreamSettingsDelegate = [this](std::weak_ptr<StreamSettingsDelegate> delegate) {
      ++(delegate.lock() ? delegateSets : delegateClears);
    };
    links.storeSelectedScreen = [this](const std::string& id, uint32_t number) {
      std::lock_guard guard(lock);
      stored.emplace_back(id, number);
    };
    links.logBrief = [this](const BrieflogEvent& event) { log.add("brief " + event.description()); };
    links.screenNumbers = [this] {
      std::lock_guard guard(lock);
      return screens;
    };
    links.mainDisplay = [] { return 1U; };
    links.capturePermitted = [] { return true; };
    links.screenReachable = [this] { return reachable.load(); };
    links.explainUnreachableScreen = [this] { log.add("explain unreachable screen"); };
    loop = makeController<StreamingController>(StreamingController::Options{
        .services = {}, .links = links, .sleepInhibitor = holds, .scheduler = scheduler, .rootRun = rootRun});
  }
  ~Fixture() { loop->stop(); }

  void setSession(std::function<void(std::optional<SessionModel>&)> change) {
    std::lock_guard guard(lock);
    change(session);
  }
  bool reaches(Kind kind) {
    return test::eventually([&] { return loop->model().state.kind == kind; });
  }
  // Waits until the loop's queue ran everything sent before.
  void settle() {
    loop->dispatchQueue().sync([] {});
  }
  void send(StreamingExternalEvent event) {
    loop->dispatchEventSync(std::move(event));
    settle();
  }
};

TEST(StreamingControllerTest, StartOverAConnectedTransportIsActiveAtOnceAndStopReleasesEverything) {
  Fixture fixture;
  fixture.transports.set(transport(Socket::connected));
  fixture.send(External{External::Start{true}});
  ASSERT_TRUE(fixture.reaches(Kind::active));
  EXPECT_EQ(fixture.holds->held(), std::vector<std::string>{"sleep: Started streaming..."});
  EXPECT_EQ(fixture.delegateSets, 1);
  const auto started = fixture.log.take();
  EXPECT_NE(std::find(started.begin(), started.end(), "transport start"), started.end());
  EXPECT_NE(std::find(started.begin(), started.end(), "brief streamStarted"), started.end());

  fixture.send(External{External::StopStreaming{}});
  ASSERT_TRUE(fixture.reaches(Kind::stopped));
  EXPECT_TRUE(fixture.holds->held().empty());
  EXPECT_EQ(fixture.delegateClears, 1);
  EXPECT_EQ(fixture.log.take(), (std::vector<std::string>{"stop", "hide curtain"}));

  // The subscription ended with the stream: a later readiness changes nothing.
  fixture.transports.set(transport(Socket::disconnected));
  fixture.transports.set(transport(Socket::connected));
  fixture.settle();
  EXPECT_EQ(fixture.loop->model().state.kind, Kind::stopped);
}

// A Wayland session's screen cannot be shared: the person is told once the session starts its stream, and the
// transport still connects, so chat and file transfer go on.
TEST(StreamingControllerTest, AStartOnAnUnreachableScreenExplainsItAndStillConnects) {
  for (bool reachable : {true, false}) {
    Fixture fixture;
    fixture.reachable = reachable;
    fixture.send(External{External::Start{true}});
    const auto log = fixture.log.take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "explain unreachable screen"), reachable ? 0 : 1);
    EXPECT_NE(std::find(log.begin(), log.end(), "transport start"), log.end()) << reachable;
  }
}

TEST(StreamingControllerTest, StartWaitsForTheTransportAndCountsOnlyTheFirstReadiness) {
  Fixture fixture;
  fixture.send(External{External::Start{false}});
  EXPECT_EQ(fixture.loop->model().state.kind, Kind::starting);
  EXPECT_TRUE(fixture.holds->held().empty());  // no idle hold without streaming

  std::thread transportThread([&] { fixture.transports.set(transport(Socket::connected)); });
  transportThread.join();
  ASSERT_TRUE(fixture.reaches(Kind::active));
  fixture.send(External{External::PauseStreaming{}});
  ASSERT_TRUE(fixture.reaches(Kind::paused));
  // Still ready: the paused stream stays paused.
  fixture.transports.set(transport(Socket::connected, std::nullopt));
  TransportModel again = transport(Socket::connected);
  again.socketStats = "changed";
  fixture.transports.set(again);
  fixture.settle();
  EXPECT_EQ(fixture.loop->model().state.kind, Kind::paused);
  EXPECT_EQ(fixture.log.count("pause"), 1);
}

TEST(StreamingControllerTest, AFatalTransportErrorStopsTheStream) {
  Fixture fixture;
  fixture.transports.set(
      transport(Socket::connected, MediaServiceFailure{MediaServiceFailure::Kind::sdp, "bad"}));
  fixture.send(External{External::Start{true}});
  ASSERT_TRUE(fixture.reaches(Kind::stopped));
  EXPECT_TRUE(fixture.holds->held().empty());
  EXPECT_EQ(fixture.log.count("hide curtain"), 1);
  // The subscription made by that start is not kept.
  fixture.transports.set(transport(Socket::connected));
  fixture.settle();
  EXPECT_EQ(fixture.loop->model().state.kind, Kind::stopped);

  // The same failure arriving later, from the transport's thread.
  fixture.transports.set(transport(Socket::connecting));
  fixture.send(External{External::Start{true}});
  ASSERT_EQ(fixture.loop->model().state.kind, Kind::starting);
  std::thread([&] {
    fixture.transports.set(
        transport(Socket::connected, MediaServiceFailure{MediaServiceFailure::Kind::internal, "x"}));
  }).join();
  ASSERT_TRUE(fixture.reaches(Kind::stopped));
  EXPECT_TRUE(fixture.holds->held().empty());
}

TEST(StreamingControllerTest, ResetPassesInitialAndEndsStopped) {
  Fixture fixture;
  std::mutex lock;
  std::vector<Kind> seen;
  auto subscription = fixture.loop->modelPublisher().sink([&](const StreamingModel& model) {
    std::lock_guard guard(lock);
    if (seen.empty() || seen.back() != model.state.kind)
      seen.push_back(model.state.kind);
  });
  fixture.transports.set(transport(Socket::connected));
  fixture.send(External{External::Start{true}});
  ASSERT_TRUE(fixture.reaches(Kind::active));
  fixture.send(External{External::Reset{}});
  ASSERT_TRUE(fixture.reaches(Kind::stopped));
  std::lock_guard guard(lock);
  EXPECT_EQ(seen,
            (std::vector<Kind>{Kind::initial, Kind::starting, Kind::active, Kind::initial, Kind::stopped}));
  EXPECT_EQ(fixture.log.count("stop"), 1);
  EXPECT_EQ(fixture.log.count("hide curtain"), 1);
}

TEST(StreamingControllerTest, ASecondStartEndsTheEarlierIdleHold) {
  Fixture fixture;
  fixture.send(External{External::Start{true}});
  fixture.send(External{External::Start{true}});
  EXPECT_EQ(fixture.holds->held().size(), 1u);
  EXPECT_TRUE(fixture.loop->holdsIdleSleep());
  fixture.loop->stop();
  EXPECT_TRUE(fixture.holds->held().empty());
}

TEST(StreamingControllerTest, ScreenSelectionTellsTheTechniciansOnlyOverAConnectedSocket) {
  struct Row {
    const char* name;
    Socket socket;
    bool withSessionID;
    std::vector<std::string> calls;
    bool stored;
  };
  const std::vector<Row> rows = {
      {"connected, with a session",
       Socket::connected,
       true,
       {"tiles 2", "dynamicStream", "bandwidth", "switchScreen 2", "brief screenSelected"},
       true},
      {"not connected", Socket::connecting, true, {"switchScreen 2", "brief screenSelected"}, true},
      {"no session id",
       Socket::connected,
       false,
       {"tiles 2", "dynamicStream", "bandwidth", "switchScreen 2", "brief screenSelected"},
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fixture fixture;
    fixture.transports.set(transport(row.socket));
    if (!row.withSessionID)
      fixture.setSession([](std::optional<SessionModel>& session) { session->sessionID.reset(); });
    fixture.loop->dispatchEventSync(User{User::ScreenSelected{2}});
    fixture.settle();
    EXPECT_EQ(fixture.loop->model().currentDisplayID, 2u);
    EXPECT_EQ(fixture.log.take(), row.calls);
    std::lock_guard guard(fixture.lock);
    if (row.stored)
      EXPECT_EQ(fixture.stored, (std::vector<std::pair<std::string, uint32_t>>{{"session-1", 2}}));
    else
      EXPECT_TRUE(fixture.stored.empty());
  }
}

TEST(StreamingControllerTest, TheTechniciansChoiceArrivesThroughTheChannelDelegate) {
  Fixture fixture;
  fixture.loop->didChangeScreenSelection(2);
  fixture.loop->didChangeFPS(24);
  EXPECT_TRUE(test::eventually([&] { return fixture.loop->model().fps == 24; }));
  EXPECT_EQ(fixture.loop->model().currentDisplayID, 2u);
  EXPECT_EQ(fixture.log.count("switchScreen 2"), 1);
  EXPECT_EQ(fixture.log.count("brief screenChanged"), 1);
  // The running track takes the new rate at once, not only the next one.
  const auto calls = fixture.log.take();
  const auto rate = std::find(calls.begin(), calls.end(), "frameRate 24");
  ASSERT_NE(rate, calls.end());
  EXPECT_NE(std::find(rate, calls.end(), "applyOutputFormat"), calls.end());
}

TEST(StreamingControllerTest, AFrameRateOutsideOneToSixtyChangesNothing) {
  Fixture fixture;
  for (int64_t rate : {int64_t{0}, int64_t{-5}, int64_t{61}, int64_t{1} << 40}) {
    SCOPED_TRACE(rate);
    fixture.loop->didChangeFPS(rate);
  }
  fixture.loop->didChangeFPS(60);
  EXPECT_TRUE(test::eventually([&] { return fixture.loop->model().fps == 60; }));
  const auto calls = fixture.log.take();
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [](const std::string& call) { return call.rfind("frameRate ", 0) == 0; }),
            1);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "frameRate 60"), calls.end());
}

TEST(StreamingControllerTest, EveryDisplayChangeSendsTheRoomSettingsTwoSecondsLater) {
  Fixture fixture;
  fixture.loop->dispatchEventSync(User{User::ScreenSelected{1}});
  fixture.settle();
  fixture.log.take();
  fixture.send(External{External::DisplayAdded{streamingControllerDisplay(1, "a")}});
  fixture.scheduler->advance(1s);
  fixture.send(External{External::DisplayAdded{streamingControllerDisplay(2, "b")}});
  fixture.scheduler->advance(999ms);
  EXPECT_EQ(fixture.log.count("room settings"), 0);
  fixture.scheduler->advance(1ms);
  EXPECT_EQ(fixture.log.count("room settings"), 1);
  fixture.scheduler->advance(1s);
  EXPECT_EQ(fixture.log.count("room settings"), 2);
}

TEST(StreamingControllerTest, ResolutionOfTheSharedDisplay) {
  struct Row {
    const char* name;
    Kind streaming;
    bool sessionPaused;
    uint32_t changedDisplay;
    std::vector<std::string> calls;
  };
  const std::vector<Row> rows = {
      {"active", Kind::active, false, 1, {"dynamicStream", "tiles 1", "outputFormat 2560x1440", "restart"}},
      {"session paused", Kind::active, true, 1, {"dynamicStream", "tiles 1", "outputFormat 2560x1440"}},
      {"initial", Kind::initial, false, 1, {"dynamicStream", "tiles 1", "outputFormat 2560x1440"}},
      {"stopped stays off", Kind::stopped, false, 1, {"dynamicStream", "tiles 1", "outputFormat 2560x1440"}},
      {"another display", Kind::active, false, 2, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fixture fixture;
    fixture.transports.set(transport(Socket::connected));
    fixture.loop->dispatchEventSync(User{User::ScreenSelected{1}});
    if (row.streaming == Kind::active) {
      fixture.send(External{External::Start{false}});
      ASSERT_TRUE(fixture.reaches(Kind::active));
    } else if (row.streaming == Kind::stopped) {
      fixture.send(External{External::StopStreaming{}});
      ASSERT_TRUE(fixture.reaches(Kind::stopped));
    }
    if (row.sessionPaused)
      fixture.setSession([](std::optional<SessionModel>& session) {
        session->state = SessionModel::SessionState::paused();
      });
    fixture.settle();
    fixture.log.take();
    fixture.send(External{
        External::ResolutionChanged{streamingControllerDisplay(row.changedDisplay, "a", 2560, 1440)}});
    EXPECT_EQ(fixture.log.take(), row.calls);
    // The full room settings follow 2.0 s later, whichever display changed.
    fixture.scheduler->advance(2s);
    EXPECT_EQ(fixture.log.take(), std::vector<std::string>{"room settings"});
  }
}

TEST(StreamingControllerTest, ALostSharedDisplaySwitchesToTheFallback) {
  Fixture fixture;
  fixture.transports.set(transport(Socket::connected));
  fixture.send(External{External::DisplayAdded{streamingControllerDisplay(1, "a")}});
  fixture.send(External{External::DisplayAdded{streamingControllerDisplay(2, "b")}});
  // Nothing was selected yet: the first change already moved to the main display.
  EXPECT_TRUE(test::eventually([&] { return fixture.loop->model().currentDisplayID == 1u; }));
  fixture.loop->dispatchEventSync(User{User::ScreenSelected{2}});
  fixture.settle();
  fixture.log.take();
  fixture.send(External{External::DisplayRemoved{2}});
  EXPECT_TRUE(test::eventually([&] { return fixture.loop->model().currentDisplayID == 1u; }));
  fixture.settle();
  EXPECT_EQ(fixture.log.count("switchScreen 1"), 1);
  EXPECT_EQ(fixture.log.count("brief screenChanged"), 1);
}

TEST(StreamingControllerTest, TheRootRunStartsOnAPresentScreen) {
  for (bool rootRun : {true, false}) {
    SCOPED_TRACE(rootRun ? "root run" : "user run");
    Fixture fixture(rootRun);
    fixture.loop->dispatchEventSync(User{User::ScreenSelected{9}});
    fixture.send(External{External::Start{true}});
    EXPECT_EQ(fixture.loop->model().currentDisplayID, rootRun ? 1u : 9u);
  }
}

// With no screen chosen yet the stream shares the main display under its own number, not a number no display
// has: the capture and the border around the shared screen find it.
TEST(StreamingControllerTest, AStreamStartedBeforeAnyChoiceSharesTheMainDisplayByItsNumber) {
  for (bool rootRun : {true, false}) {
    SCOPED_TRACE(rootRun ? "root run" : "user run");
    Fixture fixture(rootRun);
    ASSERT_EQ(fixture.loop->model().currentDisplayID, 0u);
    fixture.send(External{External::Start{true}});
    EXPECT_TRUE(test::eventually([&] { return fixture.loop->model().currentDisplayID == 1u; }));
  }
}

}  // namespace
}  // namespace orvanta
