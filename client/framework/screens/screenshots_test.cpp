#include "client/framework/screens/screenshots.h"

#include <gtest/gtest.h>

#include "base/base64.h"
#include "client/framework/screens/fake_ov_screen_platform.h"
#include "platform/x11/png_encoder.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using platform::FakeDisplayList;
using platform::Image;

// Waits until every task queued on the capturing thread before this call has finished.
void drainCapturingThread() {
  test::CompletionProbe<ThumbnailMap> barrier;
  OVUtil::takeScreenshotsOfAllScreens({}, barrier.completion());
  ASSERT_TRUE(barrier.wait().has_value());
}

class OVUtilScreenshotsTest : public testing::Test {
 protected:
  test::FakeOVScreenPlatform fake_;
};

TEST_F(OVUtilScreenshotsTest, EmptyScreenListCompletesOnceWithEmptyMap) {
  test::CompletionProbe<ThumbnailMap> probe;
  OVUtil::takeScreenshotsOfAllScreens({}, probe.completion());
  auto map = probe.wait();
  ASSERT_TRUE(map.has_value());
  EXPECT_TRUE(map->empty());
  drainCapturingThread();
  EXPECT_EQ(probe.calls(), 1);
  EXPECT_TRUE(fake_.capturer->calls().empty());
}

TEST_F(OVUtilScreenshotsTest, ThumbnailsAre400WideKeepProportionAndAreAveraged) {
  auto screens = std::vector<platform::DisplayInfo>{FakeDisplayList::display(1, {0, 0, 720, 450}, true),
                                                    FakeDisplayList::display(2, {720, 0, 960, 540})};
  fake_.displays->setDisplays(screens);
  // Left half black, right half white on both screens (in screen coordinates of each display).
  fake_.capturer->setColorAt([](int x, int) {
    bool right = (x < 720) ? x >= 360 : x >= 720 + 480;
    uint8_t v = right ? 255 : 0;
    return std::array<uint8_t, 4>{v, v, v, 255};
  });
  test::CompletionProbe<ThumbnailMap> probe;
  OVUtil::takeScreenshotsOfAllScreens(screens, probe.completion());
  auto map = probe.wait();
  ASSERT_TRUE(map.has_value());
  ASSERT_EQ(map->size(), 2u);
  EXPECT_EQ(map->at(1).width, 400);
  EXPECT_EQ(map->at(1).height, 250);
  EXPECT_EQ(map->at(2).width, 400);
  EXPECT_EQ(map->at(2).height, 225);
  EXPECT_EQ(map->at(1).pixel(10, 10)[0], 0);
  EXPECT_EQ(map->at(1).pixel(390, 240)[0], 255);
  auto calls = fake_.capturer->calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].region, (platform::Rect{720, 0, 960, 540})) << "each display captured at its own place";
}

TEST_F(OVUtilScreenshotsTest, CurtainWindowsAreExcludedAndLogged) {
  auto screens = std::vector<platform::DisplayInfo>{FakeDisplayList::display(1, {0, 0, 100, 100}, true)};
  fake_.displays->setDisplays(screens);
  *fake_.curtainWindows = {0x400001, 0x400007};
  test::LogCapture capture;
  test::CompletionProbe<ThumbnailMap> probe;
  OVUtil::takeScreenshotsOfAllScreens(screens, probe.completion());
  ASSERT_TRUE(probe.wait().has_value());
  ASSERT_EQ(fake_.capturer->calls().size(), 1u);
  EXPECT_EQ(fake_.capturer->calls()[0].excludedWindows, (std::vector<uint32_t>{0x400001, 0x400007}));
  EXPECT_TRUE(capture.waitFor("Utilities", "Adding window to privacyCurtainWindowIDs: 4194311"));
}

TEST_F(OVUtilScreenshotsTest, DisplayGoneMeanwhileGetsAPlaceholderOthersStillCaptured) {
  auto screens = std::vector<platform::DisplayInfo>{FakeDisplayList::display(1, {0, 0, 300, 200}, true),
                                                    FakeDisplayList::display(2, {300, 0, 800, 600})};
  fake_.displays->setDisplays({screens[1]});  // display 1 was unplugged after the list was taken
  test::LogCapture capture;
  test::CompletionProbe<ThumbnailMap> probe;
  OVUtil::takeScreenshotsOfAllScreens(screens, probe.completion());
  auto map = probe.wait();
  ASSERT_TRUE(map.has_value());
  ASSERT_EQ(map->size(), 2u);
  EXPECT_EQ(map->at(1).width, 300) << "the placeholder has the screen's size";
  EXPECT_EQ(map->at(1).height, 200);
  EXPECT_EQ(map->at(2).width, 400);
  EXPECT_TRUE(capture.waitFor("Utilities", "Screen lookup failed when taking screenshot. Screen id: 1"));
}

TEST_F(OVUtilScreenshotsTest, TheProgramsPictureOfAFailedCaptureSaysSoUnlessItCannotBeMade) {
  auto screens = std::vector<platform::DisplayInfo>{FakeDisplayList::display(1, {0, 0, 300, 200}, true)};
  fake_.displays->setDisplays({});
  struct Case {
    const char* name;
    int drawnWidth;  // the size the program's picture comes in; 0: none
    int drawnHeight;
    bool drawnOneKept;
  };
  const Case cases[] = {
      {"drawn", 300, 200, true},
      {"no picture", 0, 0, false},
      {"a picture of another size", 400, 200, false},
  };
  for (const auto& c : cases) {
    auto texts = std::make_shared<std::vector<std::string>>();
    OVScreenPlatform::update([&](OVScreenPlatform& platform) {
      platform.failedCapturePicture = [texts, c](int width, int height, const std::string& text) {
        texts->push_back(text + " " + std::to_string(width) + "x" + std::to_string(height));
        Image drawn(c.drawnWidth, c.drawnHeight);
        std::fill(drawn.rgba.begin(), drawn.rgba.end(), uint8_t{0x11});
        return drawn;
      };
    });
    test::CompletionProbe<ThumbnailMap> probe;
    OVUtil::takeScreenshotsOfAllScreens(screens, probe.completion());
    auto map = probe.wait();
    ASSERT_TRUE(map.has_value()) << c.name;
    ASSERT_EQ(map->count(1), 1u) << c.name;
    const Image& picture = map->at(1);
    EXPECT_EQ(*texts, std::vector<std::string>{"Screen capture failed 300x200"}) << c.name;
    ASSERT_EQ(picture.width, 300) << c.name;
    ASSERT_EQ(picture.height, 200) << c.name;
    if (c.drawnOneKept) {
      EXPECT_EQ(picture.pixel(150, 100)[0], 0x11) << c.name;
    } else {
      // The plain fill: an opaque red.
      const uint8_t* centre = picture.pixel(150, 100);
      EXPECT_GT(centre[0], 0xc0) << c.name;
      EXPECT_LT(centre[2], 0x40) << c.name;
      EXPECT_EQ(centre[3], 0xff) << c.name;
    }
  }
}

TEST_F(OVUtilScreenshotsTest, CaptureFailureOrDeniedPermissionAbandonsTheWholeRun) {
  auto screens = std::vector<platform::DisplayInfo>{FakeDisplayList::display(1, {0, 0, 100, 100}, true),
                                                    FakeDisplayList::display(2, {100, 0, 100, 100})};
  fake_.displays->setDisplays(screens);
  struct Case {
    const char* name;
    bool granted;
    std::string failure;
    std::string logged;
  };
  const Case cases[] = {
      {"capture fails", true, "BadMatch", "Error when taking screenshots for all screens: BadMatch"},
      {"permission denied", false, "",
       "Error when taking screenshots for all screens: The screen-capture permission is not granted."},
  };
  for (const auto& c : cases) {
    fake_.permission->setGranted(c.granted);
    fake_.capturer->setFailure(c.failure);
    test::LogCapture capture;
    test::CompletionProbe<ThumbnailMap> probe;
    OVUtil::takeScreenshotsOfAllScreens(screens, probe.completion());
    auto map = probe.wait();
    ASSERT_TRUE(map.has_value()) << c.name;
    EXPECT_TRUE(map->empty()) << c.name;
    EXPECT_TRUE(capture.waitFor("Utilities", c.logged)) << c.name;
  }
}

ScreenDescriptions entries() {
  return ScreenDescriptions::parse(R"([{"displayId": 1, "thumbnail": "old"}, {"displayId": 2}, {"id": 3},
                                       {"displayId": "3"}, {"displayId": -3}, {"displayId": 4294967299}])");
}

TEST_F(OVUtilScreenshotsTest, AttachWritesPngToTheMatchingEntryOnly) {
  ThumbnailMap thumbnails;
  thumbnails[2] = Image(4, 3);
  thumbnails[3] = Image(2, 2);  // only entries with a non-number, missing or out-of-range id could claim it
  thumbnails[9] = Image(2, 2);  // no entry at all
  test::CompletionProbe<ScreenDescriptions> probe;
  OVUtil::attachThumbnails(entries(), thumbnails, probe.completion());
  auto list = probe.wait();
  ASSERT_TRUE(list.has_value());
  auto expected = entries();
  auto png = platform::decodePng(*base64Decode((*list)[1]["thumbnail"].get<std::string>()));
  ASSERT_TRUE(png.has_value());
  EXPECT_EQ(png->width, 4);
  EXPECT_EQ(png->height, 3);
  (*list)[1].erase("thumbnail");
  EXPECT_EQ(*list, expected) << "every other entry is left as it was";
}

TEST_F(OVUtilScreenshotsTest, AttachRemovesThumbnailThatCannotBeEncoded) {
  ThumbnailMap thumbnails;
  thumbnails[1] = Image();  // an empty picture cannot become a bitmap
  test::LogCapture capture;
  test::CompletionProbe<ScreenDescriptions> probe;
  OVUtil::attachThumbnails(entries(), thumbnails, probe.completion());
  auto list = probe.wait();
  ASSERT_TRUE(list.has_value());
  EXPECT_FALSE((*list)[0].contains("thumbnail"));
  EXPECT_TRUE(capture.waitFor("Utilities", "Couldn't create bitmap representation"));
}

TEST_F(OVUtilScreenshotsTest, PngBase64IsOneLineOfPaddedStandardBase64) {
  Image image(400, 250);
  for (size_t i = 0; i < image.rgba.size(); ++i)
    image.rgba[i] = static_cast<uint8_t>(i * 7);
  auto text = OVUtil::pngBase64(image);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->find('\n'), std::string::npos);
  EXPECT_EQ(text->size() % 4, 0u);
  auto decoded = platform::decodePng(*base64Decode(*text));
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(*decoded, image);
}

TEST(OVUtilProcessStartTest, StartDateLiesBeforeNowAndAfterBoot) {
  auto start = OVUtil::processStartDate();
  ASSERT_TRUE(start.has_value());
  auto now = std::chrono::system_clock::now();
  EXPECT_LE(start->time_since_epoch().count(),
            std::chrono::duration<double>(now.time_since_epoch()).count() + 1.0);
  // The test process began within the last day.
  EXPECT_GT(start->time_since_epoch().count(),
            std::chrono::duration<double>(now.time_since_epoch()).count() - 86400.0);
}

}  // namespace
}  // namespace orvanta
