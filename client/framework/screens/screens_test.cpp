#include "client/framework/screens/screens.h"

#include <gtest/gtest.h>

#include <thread>

#include "client/framework/screens/fake_ov_screen_platform.h"

namespace orvanta {
namespace {

using platform::FakeDisplayList;

class OVUtilScreensTest : public testing::Test {
 protected:
  void useTwoDisplays() {
    // The primary lies right of the other one and lower, as RandR may place it.
    fake_.displays->setDisplays({FakeDisplayList::display(11, {1280, 100, 1920, 1080}, true),
                                 FakeDisplayList::display(22, {0, 0, 1280, 1024})});
  }
  test::FakeOVScreenPlatform fake_;
};

TEST_F(OVUtilScreensTest, ScreenObjectsCarryPixelSizesAtOriginAndTheUnmeasuredScale) {
  useTwoDisplays();
  auto screens = OVUtil::getScreenObjects();
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(screens[0].UID, 11u);
  EXPECT_EQ(screens[0].frame, (OVRect{0, 0, 1920, 1080}));
  EXPECT_EQ(screens[1].UID, 22u);
  EXPECT_EQ(screens[1].frame, (OVRect{0, 0, 1280, 1024}));
  for (const auto& screen : screens)
    EXPECT_EQ(screen.backingScaleFactor, 2.0);
}

TEST_F(OVUtilScreensTest, ScreenObjectsStopAtSixteenAndAreEmptyWithoutDisplays) {
  EXPECT_TRUE(OVUtil::getScreenObjects().empty());
  std::vector<platform::DisplayInfo> many;
  for (uint32_t i = 1; i <= 20; ++i)
    many.push_back(FakeDisplayList::display(i, {static_cast<int>(i) * 100, 0, 100, 100}));
  fake_.displays->setDisplays(many);
  EXPECT_EQ(OVUtil::getScreenObjects().size(), 16u);
}

TEST_F(OVUtilScreensTest, ScreenLookupByIdStreamedDisplayAndFallbacks) {
  EXPECT_EQ(OVUtil::screen(5), OVScreen()) << "no display at all gives the initial values";
  useTwoDisplays();
  struct Case {
    const char* name;
    std::optional<uint32_t> id;
    std::optional<uint32_t> streamed;
    uint32_t expected;
  };
  const Case cases[] = {
      {"known id", 22, std::nullopt, 22},
      {"unknown id gives the main display", 99, std::nullopt, 11},
      {"no id, streamed display", std::nullopt, 22, 22},
      {"no id, no streaming model", std::nullopt, std::nullopt, 11},
      {"id wins over the streamed display", 11, 22, 11},
  };
  for (const auto& c : cases) {
    *fake_.currentDisplay = c.streamed;
    EXPECT_EQ(OVUtil::screen(c.id).UID, c.expected) << c.name;
  }
  auto second = OVUtil::screen(22);
  EXPECT_EQ(second.frame, (OVRect{0, 0, 1280, 1024}));
  EXPECT_EQ(second.backingScaleFactor, 1.0);
}

TEST_F(OVUtilScreensTest, LockStateFollowsThePlatformAndIsFalseWhenUnknown) {
  const std::pair<std::optional<bool>, bool> cases[] = {{true, true}, {false, false}, {std::nullopt, false}};
  for (const auto& [state, expected] : cases) {
    fake_.lockState->set(state);
    EXPECT_EQ(OVUtil::isScreenLocked(), expected);
  }
}

TEST_F(OVUtilScreensTest, PermissionIsRequestedOnlyOnceEvenFromManyThreads) {
  ScreenRecordingPermissionRequest gate;
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&] { gate.request(*fake_.permission); });
  for (auto& thread : threads)
    thread.join();
  gate.request(*fake_.permission);
  EXPECT_EQ(fake_.permission->requests(), 1);
}

}  // namespace
}  // namespace orvanta
