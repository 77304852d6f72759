#include "client/transport/channels/stream_settings_channel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "base/manual_scheduler.h"
#include "client/framework/screens/fake_ov_screen_platform.h"
#include "client/transport/channel_test_registry.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using Json = platform::socketio::Json;
using RequestKind = StreamSettingsRequest::Kind;
using StreamingKind = StreamingModel::StreamingState::Kind;
using Type = TransportModel::StreamingTransportType;
using platform::FakeDisplayList;
using namespace std::chrono_literals;

TEST(StreamSettingsRequestTest, EachKeyActsOnlyOnItsValueType) {
  struct Row {
    const char* data;
    RequestKind kind;
    int64_t number = 0;  // display, eligibility or frame rate
  };
  const std::vector<Row> rows = {
      {R"(["streamsettings", {"value": 2}, "source_id"])", RequestKind::selectDisplay, 2},
      {R"(["streamsettings", {"value": 2.9}, "source_id"])", RequestKind::selectDisplay, 2},
      {R"(["streamsettings", {"value": -0.5}, "source_id"])", RequestKind::selectDisplay, 0},
      {R"(["streamsettings", {"value": 4294967295}, "source_id"])", RequestKind::selectDisplay, 4294967295},
      {R"(["streamsettings", {"value": -3}, "source_id"])", RequestKind::none},
      {R"(["streamsettings", {"value": -1}, "source_id"])", RequestKind::none},
      {R"(["streamsettings", {"value": 4294967296}, "source_id"])", RequestKind::none},
      {R"(["streamsettings", {"value": 1e300}, "source_id"])", RequestKind::none},
      {R"(["streamsettings", {"value": "2"}, "source_id"])", RequestKind::none},
      {R"(["streamsettings", {"value": true}, "display_thumbnails"])", RequestKind::thumbnails, 1},
      {R"(["streamsettings", {"value": false}, "display_thumbnails"])", RequestKind::thumbnails, 0},
      {R"(["streamsettings", {"value": 1}, "display_thumbnails"])", RequestKind::none},
      {R"(["streamsettings", {"value": 1}, "webrtcEligible"])", RequestKind::webrtcEligible, 1},
      {R"(["streamsettings", {"value": 1.0}, "webrtcEligible"])", RequestKind::none},
      {R"(["streamsettings", {"value": 24}, "target_webrtc_fps"])", RequestKind::frameRate, 24},
      {R"(["streamsettings", {"value": 24.5}, "target_webrtc_fps"])", RequestKind::none},
      {R"(["streamsettings", {"value": "red"}, "benchmark"])", RequestKind::benchmark},
      {R"(["streamsettings", {"value": 3}, "benchmark"])", RequestKind::none},
      {R"(["streamsettings", 2, "source_id"])", RequestKind::none},
      {R"(["streamsettings", {"value": 2}])", RequestKind::none},
      {R"(["streamsettings", {"value": 2}, 7])", RequestKind::none},
      {R"({"value": 2})", RequestKind::none},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.data);
    const auto request = StreamSettingsRequest::fromPub(Json::parse(row.data));
    EXPECT_EQ(request.kind, row.kind);
    if (row.kind == RequestKind::selectDisplay)
      EXPECT_EQ(request.displayId, static_cast<uint32_t>(row.number));
    if (row.kind == RequestKind::thumbnails)
      EXPECT_EQ(request.thumbnailsOn, row.number == 1);
    if (row.kind == RequestKind::webrtcEligible || row.kind == RequestKind::frameRate)
      EXPECT_EQ(request.value, row.number);
  }
  const auto benchmark =
      StreamSettingsRequest::fromPub(Json::parse(R"(["s", {"value": "red"}, "benchmark"])"));
  EXPECT_EQ(benchmark.benchmarkColor, "red");
  const auto logged = StreamSettingsRequest::fromPub(
      Json::parse(R"(["s", {"quality": {"value": 80}, "scale": {"other": 1}, "value": 0}, "x"])"));
  EXPECT_EQ(logged.quality, Json(80));
  EXPECT_EQ(logged.scale, Json());
}

class RecordingStreamingLoop final : public StreamSettingsDelegate {
 public:
  void didChangeScreenSelection(uint32_t displayId) override { add("display " + std::to_string(displayId)); }
  void didChangeFPS(int64_t framesPerSecond) override { add("fps " + std::to_string(framesPerSecond)); }
  std::vector<std::string> calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  void add(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  std::mutex mutex_;
  std::vector<std::string> calls_;
};

class StreamSettingsChannelTest : public ::testing::Test {
 protected:
  StreamSettingsChannelTest() {
    screens_.displays->setDisplays({FakeDisplayList::display(5, {0, 0, 640, 480}, true)});
    channel_->setScheduler(scheduler_);
    channel_->setWebrtcEligibleSink([this](Type type, WebrtcEligibilityOrigin origin) {
      std::lock_guard lock(mutex_);
      eligibility_.push_back(std::string(TransportModel::rawValue(type)) +
                             (origin == WebrtcEligibilityOrigin::serverRequest ? " server" : " init"));
    });
    registry_.models->setStreaming(StreamingKind::active);
  }
  std::vector<std::string> eligibility() {
    std::lock_guard lock(mutex_);
    return eligibility_;
  }
  std::vector<FakeSocketService::Emitted> waitForSent(std::size_t count) {
    EXPECT_TRUE(test::eventually([&] { return registry_.socket->emitted().size() >= count; }, 20s)) << count;
    return registry_.socket->emitted();
  }
  void pub(const char* data) { channel_->handleEvent("pub", Json::parse(data), {}); }

  test::FakeOVScreenPlatform screens_;
  test::ChannelTestRegistry registry_;
  std::shared_ptr<ManualScheduler> scheduler_ = std::make_shared<ManualScheduler>();
  std::shared_ptr<StreamSettingsChannel> channel_ = registry_.make<StreamSettingsChannel>();
  std::shared_ptr<RecordingStreamingLoop> loop_ = std::make_shared<RecordingStreamingLoop>();
  test::LogCapture log_;
  std::mutex mutex_;
  std::vector<std::string> eligibility_;
};

TEST_F(StreamSettingsChannelTest, TheSubscriptionAnswerPassesTheEligibilityOnAndPublishesTheSettings) {
  struct Row {
    const char* answer;
    bool withLoop;
    std::vector<std::string> eligibility;
    std::optional<std::string> profile;
  };
  const std::vector<Row> rows = {
      {R"([null, {"sharedData": {"webrtcEligible": {"value": 1}, "webrtcH264ProfileLevelId": {"value": "42e01f"}}}])",
       true,
       {"webRTC init"},
       "42e01f"},
      {R"([null, {"sharedData": {"webrtcEligible": {"value": 0}}}])", true, {"tiles init"}, std::nullopt},
      {R"([null, {"sharedData": {"webrtcEligible": {"value": 2}}}])", true, {"tiles init"}, std::nullopt},
      {R"([null, {"sharedData": {"webrtcEligible": {"value": "1"}, "webrtcH264ProfileLevelId": 3}}])",
       true,
       {},
       std::nullopt},
      {R"([null, {"sharedData": {"webrtcEligible": {"value": 1}}}])", false, {}, std::nullopt},
      {R"([null, {"options": {}}])", true, {}, std::nullopt},
  };
  registry_.media->setFrameRate(24);
  registry_.models->setTransport(Type::webrtc, platform::socketio::SocketIoStatus::connected);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.answer);
    registry_.socket->clearEmitted();
    eligibility_.clear();
    channel_->setDelegate(row.withLoop ? std::weak_ptr<StreamSettingsDelegate>(loop_)
                                       : std::weak_ptr<StreamSettingsDelegate>());
    channel_->handleSubscribeAck(Json::parse(row.answer));
    EXPECT_EQ(eligibility(), row.eligibility);
    EXPECT_EQ(channel_->h264ProfileLevelId(), row.profile);
    const auto sent = waitForSent(1);
    ASSERT_EQ(sent.size(), 1u);
    const Json& record = sent[0].items[1][0];
    EXPECT_EQ(sent[0].items[1][2], "test");
    EXPECT_EQ(record["quality"], 100);
    EXPECT_EQ(record["scale"], 1);
    EXPECT_EQ(record["source_id"], 5);
    EXPECT_EQ(record["target_webrtc_fps"], 24);
    EXPECT_EQ(record["type"], "webRTC");
    EXPECT_EQ(record["auto_allow_rc_enabled"], false);
    ASSERT_EQ(record["thumbnails"].size(), 1u);
    EXPECT_TRUE(record["thumbnails"][0].contains("thumbnail"));
  }
}

// A server that names no eligibility left the transport undecided, and the stream waited for it forever.
TEST_F(StreamSettingsChannelTest, AnAnswerWithoutEligibilityStartsAnUndecidedTransportAsTiles) {
  struct Row {
    const char* answer;
    Type transport;
    bool withLoop;
    std::vector<std::string> eligibility;
  };
  const std::vector<Row> rows = {
      {R"([null, {"options": {}, "sharedData": {}}])", Type::notinited, true, {"tiles init"}},
      {R"([null, {"options": {}}])", Type::notinited, true, {"tiles init"}},
      {R"([null, {"sharedData": {"webrtcEligible": {"value": "1"}}}])",
       Type::notinited,
       true,
       {"tiles init"}},
      {R"([null, {"sharedData": {"webrtcEligible": {"value": 1}}}])", Type::notinited, true, {"webRTC init"}},
      // A transport already chosen stays; nothing goes out without the streaming loop.
      {R"([null, {"sharedData": {}}])", Type::webrtc, true, {}},
      {R"([null, {"sharedData": {}}])", Type::socket, true, {}},
      {R"([null, {"sharedData": {}}])", Type::notinited, false, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.answer) + " " + std::string(TransportModel::rawValue(row.transport)));
    registry_.socket->clearEmitted();
    eligibility_.clear();
    registry_.models->setTransport(row.transport, platform::socketio::SocketIoStatus::connected);
    channel_->setDelegate(row.withLoop ? std::weak_ptr<StreamSettingsDelegate>(loop_)
                                       : std::weak_ptr<StreamSettingsDelegate>());
    channel_->handleSubscribeAck(Json::parse(row.answer));
    EXPECT_EQ(eligibility(), row.eligibility);
    // The settings still go out (their thumbnails are made on another thread, which must be done before the
    // screens of the fixture go).
    EXPECT_EQ(waitForSent(1).size(), 1u);
  }
}

TEST_F(StreamSettingsChannelTest, RemoteControlIsAllowedAtOnceBySessionSettingOrAgentRun) {
  struct Row {
    bool startWithRC;
    bool serviceRun;
    bool expected;
  };
  for (const auto& row : std::vector<Row>{{false, false, false}, {true, false, true}, {false, true, true}}) {
    registry_.socket->clearEmitted();
    SessionModel session;
    session.sessionConfig = SupportConfig{};
    session.sessionConfig->settings.startWithRC = row.startWithRC;
    registry_.models->session->set(session);
    channel_->setIsServiceRun([&] { return row.serviceRun; });
    channel_->sendTiles(9);
    const auto sent = waitForSent(1);
    EXPECT_EQ(sent[0].items[1][0]["auto_allow_rc_enabled"], row.expected);
    EXPECT_EQ(sent[0].items[1][0]["source_id"], 9);
    EXPECT_EQ(sent[0].items[1][0]["type"], "tiles");
  }
  registry_.socket->clearEmitted();
  channel_->sendWebrtcEligible(Type::webrtc);
  channel_->sendWebrtcEligible(Type::notinited);
  const auto sent = registry_.socket->emitted();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].items[1][0], "webrtcEligible");
  EXPECT_EQ(sent[0].items[1][1], 1);
  EXPECT_EQ(sent[1].items[1][1], 0);
}

TEST_F(StreamSettingsChannelTest, RequestsReachTheLoopsOnlyWhileStreaming) {
  channel_->setDelegate(loop_);
  pub(R"(["streamsettings", {"value": 2.9}, "source_id"])");
  pub(R"(["streamsettings", {"value": -3}, "source_id"])");
  pub(R"(["streamsettings", {"value": 24}, "target_webrtc_fps"])");
  pub(R"(["streamsettings", {"value": 1}, "webrtcEligible"])");
  pub(R"(["streamsettings", {"value": "red"}, "benchmark"])");
  registry_.models->setStreaming(StreamingKind::paused);
  pub(R"(["streamsettings", {"value": 3}, "source_id"])");
  pub(R"(["streamsettings", {"value": 0}, "webrtcEligible"])");
  EXPECT_EQ(loop_->calls(), (std::vector<std::string>{"display 2", "fps 24"}));
  EXPECT_EQ(eligibility(), std::vector<std::string>{"webRTC server"});
  EXPECT_TRUE(log_.waitFor("Stream Settings", "Benchmark color: red"));

  // Without the streaming loop nothing is passed on.
  registry_.models->setStreaming(StreamingKind::active);
  channel_->setDelegate({});
  pub(R"(["streamsettings", {"value": 3}, "source_id"])");
  pub(R"(["streamsettings", {"value": 0}, "webrtcEligible"])");
  EXPECT_EQ(loop_->calls().size(), 2u);
  EXPECT_EQ(eligibility().size(), 1u);
}

TEST_F(StreamSettingsChannelTest, ThumbnailsGoOutEveryIntervalAfterEachCompletionUntilStopped) {
  SessionModel session;
  session.configuration.screenshotInterval = 2.0;
  registry_.models->session->set(session);

  pub(R"(["streamsettings", {"value": true}, "display_thumbnails"])");
  EXPECT_TRUE(channel_->willSendThumbnails());
  auto sent = waitForSent(1);
  EXPECT_EQ(sent[0].items[1][0], "thumbnails");
  ASSERT_EQ(sent[0].items[1][1].size(), 1u);
  // The next batch waits for the completion, then for the interval.
  scheduler_->advance(10s);
  EXPECT_EQ(registry_.socket->emitted().size(), 1u);
  sent[0].completion(Json::array({"NO ACK"}));
  scheduler_->advance(1999ms);
  EXPECT_EQ(registry_.socket->emitted().size(), 1u);
  scheduler_->advance(1ms);
  sent = waitForSent(2);
  EXPECT_EQ(sent[1].items[1][0], "thumbnails");

  // Stopping lets the batch in flight complete and arms no further timer.
  pub(R"(["streamsettings", {"value": false}, "display_thumbnails"])");
  EXPECT_FALSE(channel_->willSendThumbnails());
  sent[1].completion(Json::parse(R"([{"ok": true}])"));
  // Every batch starts from a timer of this clock: none is armed, so none can follow.
  EXPECT_EQ(scheduler_->pendingCount(), 0u);
  scheduler_->advance(10s);
  EXPECT_EQ(registry_.socket->emitted().size(), 2u);
}

}  // namespace
}  // namespace orvanta
