#include "client/ui/foundation/standard_button_rules.h"

#include <cmath>

#include <gtest/gtest.h>

#include "client/ui/foundation/ov_colors.h"

namespace orvanta {
namespace {

TEST(StandardButtonRulesTest, StyleFromRawValue) {
  EXPECT_EQ(StandardButtonRules::styleFromRaw(0), StandardButtonStyle::kPrimary);
  EXPECT_EQ(StandardButtonRules::styleFromRaw(1), StandardButtonStyle::kSecondary);
  EXPECT_EQ(StandardButtonRules::styleFromRaw(2), StandardButtonStyle::kAttention);
  for (long raw : {3L, -1L, 100L})
    EXPECT_EQ(StandardButtonRules::styleFromRaw(raw), std::nullopt) << raw;
}

TEST(StandardButtonRulesTest, StateAndRoles) {
  EXPECT_EQ(StandardButtonRules::state(true, false), ControlState::kNormal);
  EXPECT_EQ(StandardButtonRules::state(true, true), ControlState::kHovered);
  // Disabled wins over the pointer.
  EXPECT_EQ(StandardButtonRules::state(false, true), ControlState::kDisabled);
  EXPECT_EQ(StandardButtonRules::state(false, false), ControlState::kDisabled);

  using Roles = StandardButtonRules::Roles;
  EXPECT_EQ(StandardButtonRules::roles(StandardButtonStyle::kPrimary, ControlState::kDisabled),
            (Roles{"buttonPrimaryDisabled", "onButtonPrimaryDisabled", "buttonPrimaryDisabledBorder"}));
  EXPECT_EQ(StandardButtonRules::roles(StandardButtonStyle::kSecondary, ControlState::kHovered),
            (Roles{"buttonSecondaryHover", "onButtonSecondaryHover", "buttonSecondaryHoverBorder"}));
  EXPECT_EQ(StandardButtonRules::roles(StandardButtonStyle::kAttention, ControlState::kNormal),
            (Roles{"buttonAttention", "onButtonAttention", "buttonAttentionBorder"}));

  // Every role of every style and state is a role of the palette.
  const OVColors palette(false);
  for (auto style :
       {StandardButtonStyle::kPrimary, StandardButtonStyle::kSecondary, StandardButtonStyle::kAttention}) {
    for (auto state : {ControlState::kNormal, ControlState::kHovered, ControlState::kDisabled}) {
      const Roles roles = StandardButtonRules::roles(style, state);
      for (auto role : {roles.background, roles.text, roles.border})
        EXPECT_TRUE(palette.role(role)) << role;
    }
  }
}

TEST(StandardButtonRulesTest, WidthIsClampedHeightFixed) {
  const struct {
    double offered;
    double width;
  } cases[] = {{0, 90},    {50, 90},   {90, 90},  {140.5, 140.5},
               {200, 200}, {500, 200}, {NAN, 90}, {INFINITY, 200}};
  for (const auto& c : cases) {
    const SizeF size = StandardButtonRules::size(c.offered);
    EXPECT_EQ(size.width, c.width) << c.offered;
    EXPECT_EQ(size.height, 35) << c.offered;
  }
  EXPECT_EQ(StandardButtonRules::cornerRadius(false), 6);
  EXPECT_EQ(StandardButtonRules::cornerRadius(true), 0);
}

}  // namespace
}  // namespace orvanta
