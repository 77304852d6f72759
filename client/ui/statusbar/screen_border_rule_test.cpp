#include "client/ui/statusbar/screen_border_rule.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using Kind = StreamingModel::StreamingState::Kind;

StreamingModel twoDisplays(Kind state, uint32_t current) {
  StreamingModel model;
  model.state.kind = state;
  model.currentDisplayID = current;
  StreamingDisplay first;
  first.id = 1;
  first.frame = {0, 0, 1440, 900};
  StreamingDisplay second;
  second.id = 2;
  second.frame = {1440, 0, 1920, 1080};
  model.displays = {first, second};
  return model;
}

TEST(ScreenBorderRuleTest, ShowsOnlyOverTheSharedDisplayOfAnActiveStream) {
  struct Case {
    const char* name;
    std::optional<StreamingModel> model;
    bool able;
    std::optional<StreamingDisplay::Rect> frame;
  };
  const Case cases[] = {
      {"active on the second display", twoDisplays(Kind::active, 2), true,
       StreamingDisplay::Rect{1440, 0, 1920, 1080}},
      {"no model yet", std::nullopt, true, std::nullopt},
      {"paused", twoDisplays(Kind::paused, 2), true, std::nullopt},
      {"starting", twoDisplays(Kind::starting, 2), true, std::nullopt},
      {"sharing not possible", twoDisplays(Kind::active, 2), false, std::nullopt},
      {"shared display not in the list", twoDisplays(Kind::active, 9), true, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(screenBorderFrame(c.model, c.able), c.frame) << c.name;
}

TEST(ScreenBorderRuleTest, LogLineWritesEveryNumberWithADecimalPlace) {
  EXPECT_EQ(screenBorderLogLine({0, 0, 1440, 900}), "Showing screen border frame (0.0, 0.0, 1440.0, 900.0)");
  EXPECT_EQ(screenBorderLogLine({-1920, 0.5, 1920.25, 1080}),
            "Showing screen border frame (-1920.0, 0.5, 1920.25, 1080.0)");
}

}  // namespace
}  // namespace orvanta
