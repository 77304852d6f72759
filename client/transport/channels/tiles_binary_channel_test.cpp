#include "client/transport/channels/tiles_binary_channel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/framework/screens/fake_ov_screen_platform.h"
#include "client/transport/channel_test_registry.h"
#include "client/transport/channels/room_settings_channel.h"
#include "client/transport/channels/viewport_channel.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using Json = platform::socketio::Json;
using platform::socketio::SocketIoStatus;
using Type = TransportModel::StreamingTransportType;

MediaTile tile(int gridX, int gridY, std::vector<uint8_t> jpeg, int x = 0) {
  return MediaTile{x, 0, 256, 256, gridX, gridY, std::move(jpeg)};
}

TEST(TilesFrameRecordTest, TilesAreKeyedByGridPositionWithTheirImageAsBinary) {
  const Json frame = TilesBinaryChannel::frameRecord(
      {tile(3, 1, {1, 2}, 10), tile(0, 12, {0xff, 0xd8}), tile(3, 1, {9, 9, 9}, 20)}, 1920, 1080,
      1765000000123);
  EXPECT_EQ(frame["dimensions"], Json::parse(R"({"width": 1920.0, "height": 1080.0})"));
  const Json& tiles = frame["tiles"];
  ASSERT_EQ(tiles.size(), 2u);
  EXPECT_EQ(tiles.begin().key(), "t3x1");
  const Json& later = tiles["t3x1"];
  EXPECT_EQ(later["id"], "t3x1");
  EXPECT_EQ(later["x"], 20);
  EXPECT_EQ(later["w"], 256);
  EXPECT_EQ(later["h"], 256);
  EXPECT_EQ(later["ts"], 1765000000123);
  ASSERT_TRUE(later["raw"].is_binary());
  EXPECT_EQ(static_cast<const std::vector<uint8_t>&>(later["raw"].get_binary()),
            (std::vector<uint8_t>{9, 9, 9}));
  EXPECT_EQ(tiles["t0x12"]["ts"], 1765000000123);

  const Json viewport = TilesBinaryChannel::viewportRecord(1920, 1080, 1765000000123.25);
  EXPECT_EQ(viewport.dump(), R"({"width":1920.0,"height":1080.0,"ts":"1765000000123.250"})");
}

class TilesBinaryChannelTest : public ::testing::Test {
 protected:
  TilesBinaryChannelTest() {
    screens_.displays->setDisplays({platform::FakeDisplayList::display(1, {0, 0, 1920, 1080}, true)});
    registry_.make<ViewportChannel>();
    registry_.make<RoomSettingsChannel>();
    connected(true);
  }
  void connected(bool yes) {
    registry_.models->setTransport(Type::socket,
                                   yes ? SocketIoStatus::connected : SocketIoStatus::connecting);
  }
  // "<channel> <key or ->" per request-set, in order.
  std::vector<std::string> sent() {
    std::vector<std::string> lines;
    for (const auto& emit : registry_.socket->emitted()) {
      const Json& form = emit.items[1];
      lines.push_back(emit.items[0].get<std::string>() + " " +
                      (form.size() == 4 ? form[0].get<std::string>() : std::string("-")));
    }
    registry_.socket->clearEmitted();
    return lines;
  }

  test::FakeOVScreenPlatform screens_;
  test::ChannelTestRegistry registry_;
  std::shared_ptr<TilesBinaryChannel> channel_ = registry_.make<TilesBinaryChannel>();
  test::LogCapture log_;
};

TEST_F(TilesBinaryChannelTest, ANewFrameSizePublishesTheViewportAndScreenBeforeTheTiles) {
  channel_->sendTiles({tile(0, 0, {1})}, 1920, 1080);
  const auto first = registry_.socket->emitted();
  EXPECT_EQ(sent(), (std::vector<std::string>{"viewport -", "roomsettings dynamicStream", "tiles_binary -"}));
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[0].items[1][0]["width"], 1920.0);
  EXPECT_TRUE(first[0].items[1][0]["ts"].is_string());
  EXPECT_EQ(first[1].items[1][1]["platform"], "mac");
  // Only the tiles map goes out, with the image still binary.
  EXPECT_EQ(first[2].items[1][0].begin().key(), "t0x0");
  EXPECT_TRUE(first[2].items[1][0]["t0x0"]["raw"].is_binary());
  first[0].completion(Json::parse(R"([{"ok": true}])"));
  EXPECT_TRUE(log_.waitFor("Tiles Binary", R"(request-set viewport response: [{"ok":true}])"));

  channel_->sendTiles({tile(1, 0, {2})}, 1920, 1080);
  EXPECT_EQ(sent(), std::vector<std::string>{"tiles_binary -"});
  channel_->sendTiles({}, 1280, 720);
  EXPECT_EQ(sent(), (std::vector<std::string>{"viewport -", "roomsettings dynamicStream"}));
  EXPECT_EQ(channel_->prevScreenSize(), (TilesBinaryChannel::ScreenSize{1280, 720}));
}

TEST_F(TilesBinaryChannelTest, WhileReconnectingNothingGoesOutAndTheNewSizeWaitsForTheJoin) {
  connected(false);
  // The caller learns that the batches were dropped.
  EXPECT_FALSE(channel_->sendTiles({tile(0, 0, {1})}, 1920, 1080));
  EXPECT_FALSE(channel_->sendTiles({tile(0, 0, {1})}, 1920, 1080));
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(channel_->prevScreenSize(), (TilesBinaryChannel::ScreenSize{0, 0}));
  connected(true);
  channel_->sendTiles({tile(0, 0, {1})}, 1920, 1080);
  EXPECT_EQ(sent(), (std::vector<std::string>{"viewport -", "roomsettings dynamicStream", "tiles_binary -"}));

  registry_.models->providesTransport = false;
  channel_->sendTiles({tile(0, 0, {1})}, 800, 600);
  EXPECT_TRUE(sent().empty());
}

// A service that reads slower than the tiles come: past the bound of bytes the connection holds unwritten,
// batches are dropped (and the caller told, so that it sends every tile later) until the connection drained.
TEST_F(TilesBinaryChannelTest, BatchesAreDroppedWhileTheConnectionHoldsTooMuchUnwritten) {
  EXPECT_TRUE(channel_->sendTiles({tile(0, 0, {1})}, 1920, 1080));
  sent();
  registry_.socket->unsent = TilesBinaryChannel::kMostUnsentBytes + 1;
  EXPECT_FALSE(channel_->sendTiles({tile(0, 0, {2})}, 1920, 1080));
  EXPECT_FALSE(channel_->sendTiles({tile(1, 0, {3})}, 1920, 1080));
  EXPECT_TRUE(sent().empty());
  EXPECT_TRUE(log_.waitForContaining("Tiles Binary", "tiles are dropped until it drains"));
  registry_.socket->unsent = TilesBinaryChannel::kMostUnsentBytes;
  EXPECT_TRUE(channel_->sendTiles({tile(0, 0, {4}), tile(1, 0, {5})}, 1920, 1080));
  EXPECT_EQ(sent(), std::vector<std::string>{"tiles_binary -"});
}

TEST_F(TilesBinaryChannelTest, EveryAcknowledgementReachesTheObserverAndATimeOutIsLogged) {
  std::vector<Json> acknowledged;
  channel_->setTilesAcknowledgedObserver([&](const Json& items) { acknowledged.push_back(items); });
  channel_->sendTiles({tile(0, 0, {1})}, 1920, 1080);
  channel_->sendTiles({tile(0, 0, {1})}, 1920, 1080);
  const auto emitted = registry_.socket->emitted();
  ASSERT_EQ(emitted.size(), 4u);
  emitted[2].completion(Json::parse(R"([{"ok": true}])"));
  emitted[3].completion(Json::array({"NO ACK"}));
  EXPECT_EQ(acknowledged, (std::vector<Json>{Json::parse(R"([{"ok": true}])"), Json::array({"NO ACK"})}));
  EXPECT_TRUE(log_.waitFor("Tiles Binary", R"(Sending tile object DONE with error: ["NO ACK"])"));
}

}  // namespace
}  // namespace orvanta
