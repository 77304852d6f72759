#include "client/framework/screens/screen_descriptions.h"

#include <gtest/gtest.h>

#include "client/framework/screens/fake_ov_screen_platform.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using platform::FakeDisplayList;

class OVUtilScreenDescriptionsTest : public testing::Test {
 protected:
  test::FakeOVScreenPlatform fake_;
};

ScreenDescriptions rect(double left, double right, double top, double bottom, double width, double height) {
  ScreenDescriptions r = ScreenDescriptions::object();
  r["left"] = left;
  r["right"] = right;
  r["top"] = top;
  r["bottom"] = bottom;
  r["width"] = width;
  r["height"] = height;
  return r;
}

TEST_F(OVUtilScreenDescriptionsTest, RectsAreRelativeToThePrimaryTopLeft) {
  struct Case {
    const char* name;
    std::vector<platform::DisplayInfo> displays;
    std::vector<ScreenDescriptions> rects;
  };
  const Case cases[] = {
      {"one display",
       {FakeDisplayList::display(1, {0, 0, 500, 300}, true)},
       {rect(0, 500, 0, 300, 500, 300)}},
      // A taller display right of the primary, bottoms level: the X screen puts the primary 60 px down.
      {"right, bottoms level",
       {FakeDisplayList::display(1, {0, 60, 500, 300}, true),
        FakeDisplayList::display(2, {500, 0, 400, 360})},
       {rect(0, 500, 0, 300, 500, 300), rect(500, 900, -60, 300, 400, 360)}},
      {"directly above",
       {FakeDisplayList::display(1, {0, 360, 500, 300}, true), FakeDisplayList::display(2, {0, 0, 400, 360})},
       {rect(0, 500, 0, 300, 500, 300), rect(0, 400, -360, 0, 400, 360)}},
      {"primary is not first in RandR order",
       {FakeDisplayList::display(2, {0, 0, 1200, 1080}),
        FakeDisplayList::display(1, {1200, 100, 720, 450}, true)},
       {rect(0, 720, 0, 450, 720, 450), rect(-1200, 0, -100, 980, 1200, 1080)}},
  };
  for (const auto& c : cases) {
    auto displays = c.displays;
    platform::orderPrimaryFirst(displays);
    fake_.displays->setDisplays(displays);
    test::CompletionProbe<ScreenDescriptions> probe;
    OVUtil::screensPayload(false, probe.completion());
    auto list = probe.wait();
    ASSERT_TRUE(list.has_value()) << c.name;
    ASSERT_EQ(list->size(), c.rects.size()) << c.name;
    for (size_t i = 0; i < c.rects.size(); ++i) {
      EXPECT_EQ((*list)[i]["rect"], c.rects[i]) << c.name << " #" << i;
      EXPECT_EQ((*list)[i]["id"], (*list)[i]["displayId"]) << c.name;
      EXPECT_EQ((*list)[i]["scale"], 1.0) << c.name;
      EXPECT_FALSE((*list)[i].contains("thumbnail")) << c.name;
    }
  }
}

TEST_F(OVUtilScreenDescriptionsTest, DescriptionKeysAndFrameLogLine) {
  fake_.displays->setDisplays({FakeDisplayList::display(7, {0, 0, 500, 300}, true)});
  test::LogCapture capture;
  auto list = OVUtil::screenDescriptions(fake_.displays->displays());
  EXPECT_EQ(list.dump(),
            R"([{"id":7,"displayId":7,"scale":1.0,"rect":{"left":0.0,"right":500.0,"top":0.0,"bottom":300.0,)"
            R"("width":500.0,"height":300.0}}])");
  EXPECT_TRUE(capture.waitFor("Utilities", "Screen(0.0, 0.0, 500.0, 300.0)"));
}

TEST_F(OVUtilScreenDescriptionsTest, NoDisplayCompletesOnceWithEmptyList) {
  for (bool withThumbnails : {false, true}) {
    test::CompletionProbe<ScreenDescriptions> probe;
    OVUtil::screensPayload(withThumbnails, probe.completion());
    auto list = probe.wait();
    ASSERT_TRUE(list.has_value());
    EXPECT_TRUE(list->is_array());
    EXPECT_TRUE(list->empty());
    EXPECT_EQ(probe.calls(), 1);
  }
}

TEST_F(OVUtilScreenDescriptionsTest, ThumbnailsJoinTheirDescriptionsUnlessCaptureFails) {
  fake_.displays->setDisplays(
      {FakeDisplayList::display(1, {0, 0, 800, 600}, true), FakeDisplayList::display(2, {800, 0, 800, 600})});
  test::CompletionProbe<ScreenDescriptions> probe;
  OVUtil::screensPayload(true, probe.completion());
  auto list = probe.wait();
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->size(), 2u);
  for (const auto& entry : *list)
    EXPECT_TRUE(entry.contains("thumbnail") && entry["thumbnail"].is_string());

  fake_.capturer->setFailure("gone");
  test::CompletionProbe<ScreenDescriptions> failed;
  OVUtil::screensPayload(true, failed.completion());
  auto bare = failed.wait();
  ASSERT_TRUE(bare.has_value());
  ASSERT_EQ(bare->size(), 2u) << "the descriptions still go out, without pictures";
  for (const auto& entry : *bare)
    EXPECT_FALSE(entry.contains("thumbnail"));
}

TEST_F(OVUtilScreenDescriptionsTest, StreamSettingsCarryTheirValuesWithTheList) {
  fake_.displays->setDisplays({FakeDisplayList::display(1, {0, 0, 800, 600}, true)});
  test::CompletionProbe<OVUtil::StreamSettingsPayload> probe;
  OVUtil::streamSettingsPayload(true, 0.5, 1, true, "tiles", probe.completion());
  auto payload = probe.wait();
  ASSERT_TRUE(payload.has_value());
  EXPECT_EQ(payload->scale, 0.5);
  EXPECT_EQ(payload->displayID, 1u);
  EXPECT_TRUE(payload->autoAllowRemoteControl);
  EXPECT_EQ(payload->type, "tiles");
  ASSERT_EQ(payload->displays.size(), 1u);
  EXPECT_TRUE(payload->displays[0].contains("thumbnail"));
}

}  // namespace
}  // namespace orvanta
