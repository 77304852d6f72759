#include "client/ui/foundation/checkbox_rules.h"

#include <gtest/gtest.h>

#include "client/ui/foundation/ov_colors.h"

namespace orvanta {
namespace {

TEST(CheckboxRulesTest, RolesPerStyle) {
  using Roles = CheckboxRules::Roles;
  EXPECT_EQ(CheckboxRules::checkboxRoles(false),
            (Roles{"checkboxActive", "checkboxBorderActive", "checkboxMarkActive"}));
  // A tint replaces border and mark; the fill stays.
  EXPECT_EQ(CheckboxRules::checkboxRoles(true), (Roles{"checkboxActive", "", ""}));
  EXPECT_EQ(CheckboxRules::chatCheckboxRoles(true),
            (Roles{"checkboxActive", "checkboxBorderActive", "checkboxMarkActive"}));
  EXPECT_EQ(CheckboxRules::chatCheckboxRoles(false),
            (Roles{"checkboxDisabled", "checkboxBorderDisabled", "checkboxMarkDisabled"}));
  const OVColors palette(false);
  for (bool flag : {false, true}) {
    for (const Roles& roles : {CheckboxRules::chatCheckboxRoles(flag), CheckboxRules::checkboxRoles(false)}) {
      for (auto role : {roles.fill, roles.border, roles.mark})
        EXPECT_TRUE(palette.role(role)) << role;
    }
  }
  EXPECT_TRUE(CheckboxRules::activationToggles(false, false));
  EXPECT_TRUE(CheckboxRules::activationToggles(true, true));
  EXPECT_FALSE(CheckboxRules::activationToggles(true, false));
}

}  // namespace
}  // namespace orvanta
