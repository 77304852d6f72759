#include "client/ui/foundation/focus_options_rules.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(FocusOptionsRulesTest, ExplicitFocusability) {
  const struct {
    bool isButton;
    bool forceExplicit;
    bool fullKeyboardAccess;
    bool focusable;
    std::optional<bool> result;
  } cases[] = {
      // A push button under full keyboard access is left to the platform.
      {true, false, true, true, std::nullopt}, {true, false, true, false, std::nullopt},
      {true, false, false, true, true},        {true, true, true, true, true},
      {true, true, true, false, false},        {false, false, true, true, true},
      {false, false, false, false, false},
  };
  for (const auto& c : cases) {
    FocusOptionsRules::IndicatorProperties properties{c.isButton, false, c.forceExplicit};
    EXPECT_EQ(FocusOptionsRules::explicitFocusability(properties, c.fullKeyboardAccess, c.focusable),
              c.result)
        << c.isButton << c.forceExplicit << c.fullKeyboardAccess << c.focusable;
  }
}

TEST(FocusOptionsRulesTest, TipAndPointer) {
  EXPECT_TRUE(FocusOptionsRules::showsFocusTip(true, true, false));
  EXPECT_FALSE(FocusOptionsRules::showsFocusTip(false, true, false));
  EXPECT_FALSE(FocusOptionsRules::showsFocusTip(true, false, false));
  EXPECT_FALSE(FocusOptionsRules::showsFocusTip(true, true, true));
  EXPECT_TRUE(FocusOptionsRules::pointerClearsFocus(false));
  EXPECT_FALSE(FocusOptionsRules::pointerClearsFocus(true));
}

}  // namespace
}  // namespace orvanta
