#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cstdlib>
#include <mutex>
#include <set>

#include "client/framework/screens/ov_screen_platform.h"
#include "client/media/fake_media_bridge_links.h"
#include "client/media/the_media_service.h"
#include "platform/media/media_stand_in.h"
#include "platform/media/qt/static_text_renderer_qt.h"
#include "platform/x11/display_list.h"
#include "platform/x11/screen_capturer.h"
#include "tests/integration/media_test_support.h"
#include "tests/integration/x11_test_support.h"
#include "tests/support/eventually.h"

// The media bridge over our stand-in on a private Xvfb: tiles of the shared display reach the tiles channel
// with the frame size, and a capture failure shows the static picture, then recovers. The transport's
// channels and proxy manager are recorded (they belong to the transport work).
namespace orvanta {
namespace {

QGuiApplication& application() {
  static int argc = 1;
  static char name[] = "media_bridge_test";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QGuiApplication app(argc, argv);
  return app;
}

std::set<std::string> names(const FakeMediaChannels::TileBatch& batch) {
  std::set<std::string> result;
  for (const auto& tile : batch.tiles)
    result.insert("t" + std::to_string(tile.gridX) + "x" + std::to_string(tile.gridY));
  return result;
}

TEST(MediaBridgeIntegrationTest, TilesOfTheSharedDisplayThenTheStaticPictureOnACaptureFailureThenRecovery) {
  test::XvfbServer server;
  std::string error;
  ASSERT_TRUE(server.start(error)) << error;
  for (const auto& command : std::vector<std::vector<std::string>>{
           {"xrandr", "--setmonitor", "LEFT", "1200/317x1080/286+0+0", "screen"},
           {"xrandr", "--setmonitor", "*RIGHT", "720/190x450/119+1200+100", "none"}}) {
    auto result = test::runCommand(command);
    ASSERT_TRUE(result.exited && result.status == 0) << result.output;
  }
  application();
  OVScreenPlatform::install(nullptr);
  uint32_t right = 0;
  for (const auto& display : platform::makeX11DisplayList()->displays()) {
    if (display.name == "RIGHT")
      right = display.id;
  }
  ASSERT_NE(right, 0u);

  auto framework = std::make_shared<platform::MediaStandIn>(platform::MediaStandIn::Parts{
      std::shared_ptr<platform::ScreenCapturer>(platform::makeX11ScreenCapturer()),
      std::shared_ptr<platform::DisplayList>(platform::makeX11DisplayList()), nullptr, 256});
  auto channels = std::make_shared<FakeMediaChannels>();
  auto proxy = std::make_shared<FakeMediaProxySource>();
  auto mainQueue = std::make_shared<test::ThreadMainQueue>();
  TheMediaService::Parts parts;
  parts.framework = framework;
  parts.channels = channels;
  parts.textRenderer = std::shared_ptr<platform::StaticTextRenderer>(platform::makeQtStaticTextRenderer());
  parts.mainQueue = mainQueue;
  parts.currentDisplayID = [right] { return right; };
  parts.currentScreen = [right] {
    OVScreen screen;
    screen.frame = OVRect{1200, 100, 720, 450};
    screen.UID = right;
    return screen;
  };
  parts.sessionPaused = [] { return std::optional<bool>(false); };
  auto bridge = std::make_shared<TheMediaService>(std::move(parts));
  bridge->initialize();
  bridge->setProxySource(proxy);

  // Switching to tiles without a service starts the stream.
  bridge->setStreamingMode(MediaStreamingMode::tiles);
  ASSERT_TRUE(test::eventually([&] { return !channels->tiles().empty(); }));
  auto first = channels->tiles().front();
  EXPECT_EQ(first.width, 720);
  EXPECT_EQ(first.height, 450);
  EXPECT_EQ(names(first), (std::set<std::string>{"t0x0", "t1x0", "t2x0", "t0x1", "t1x1", "t2x1"}));

  // A capture failure: the track pauses and the picture of 1024 x 768 goes out as tiles, once. The state is
  // read as the picture is sent (the stream restarts a second later; a loaded machine may look only after).
  // That restart waits until the picture was seen: on a loaded machine the picture's tiles can take longer
  // than the second, and the restart replaces the track they were on their way through.
  std::mutex seen;
  std::optional<StreamState> whilePictured;
  channels->onTiles([&](const FakeMediaChannels::TileBatch& batch) {
    std::lock_guard guard(seen);
    if (batch.width == 1024 && batch.height == 768 && !whilePictured)
      whilePictured = bridge->streamState();
  });
  mainQueue->holdDelayed();
  framework->lastService()->injectFailure(1, "capture lost");
  ASSERT_TRUE(test::eventually([&] {
    std::lock_guard guard(seen);
    return whilePictured.has_value();
  }));
  mainQueue->releaseDelayed();
  channels->onTiles({});
  EXPECT_EQ(whilePictured, std::optional<StreamState>(StreamState::paused));
  // One second later the stream state is published and the stream restarts on the display.
  ASSERT_TRUE(test::eventually([&] { return !channels->publications().empty(); }));
  EXPECT_EQ(channels->publications()[0].channel, "state");
  ASSERT_TRUE(test::eventually([&] {
    auto batches = channels->tiles();
    return batches.back().width == 720 && names(batches.back()).size() == 6;
  }));
  EXPECT_EQ(bridge->streamState(), StreamState::active);
  size_t pictures = 0;
  for (const auto& batch : channels->tiles())
    pictures += batch.width == 1024 ? 1 : 0;
  EXPECT_EQ(pictures, 1u) << "an unchanged static picture yields no tiles after the first";

  bridge->stop();
  mainQueue->sync();
  EXPECT_EQ(channels->publications().back().key, std::optional<std::string>("stop"));
  bridge.reset();
  framework.reset();  // its capturer's connection goes before the server
  // So do the screen helpers' connections, once no thread captures with them any more.
  test::releaseScreenPlatform();
  server.stop();
}

}  // namespace
}  // namespace orvanta
