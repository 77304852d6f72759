#include "client/update/removal_dialog_rules.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(RemovalDialogRulesTest, HeightIsNinetyPercentOfTheScreenWithinItsLimits) {
  struct Case {
    std::optional<double> screen;
    double max;
  };
  const Case cases[] = {
      {std::nullopt, 360}, {200.0, 360},  {400.0, 360}, {500.0, 450},
      {688.0, 619.2},      {1080.0, 620}, {0.0, 360},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen ? std::to_string(*c.screen) : "unknown");
    EXPECT_DOUBLE_EQ(removalDialogMaxHeight(c.screen), c.max);
  }
}

TEST(RemovalDialogRulesTest, RowsCountFromOneInTheGivenOrder) {
  EXPECT_EQ(removalRowText(0, "/opt/orvanta/Orvanta"), "1. /opt/orvanta/Orvanta");
  EXPECT_EQ(removalRowText(2, "/home/ann/Apps/Orvanta 2"), "3. /home/ann/Apps/Orvanta 2");
  EXPECT_EQ(removalRowText(9, ""), "10. ");
}

TEST(RemovalDialogRulesTest, RevealOpensTheFolderThatHoldsTheCopy) {
  struct Case {
    std::string_view path;
    std::optional<std::string> folder;
  };
  const Case cases[] = {
      {"/opt/orvanta/Orvanta", "/opt/orvanta"},
      {"/opt/orvanta/Orvanta/", "/opt/orvanta"},
      {"/home/ann/Orvanta copy.AppImage", "/home/ann"},
      {"/Orvanta", "/"},
      {"/", "/"},
      // Not a full path: nothing to open.
      {"Orvanta", std::nullopt},
      {"../Orvanta", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path));
    EXPECT_EQ(removalRevealFolder(c.path), c.folder);
  }
}

TEST(RemovalDialogRulesTest, CancelIsEscapeAndRemoveIsReturnWithTheirRoles) {
  const auto& buttons = removalDialogButtons();
  EXPECT_FALSE(buttons[0].remove);
  EXPECT_EQ(buttons[0].key, "ButtonCancel");
  EXPECT_EQ(buttons[0].shortcut, "Escape");
  EXPECT_EQ(buttons[0].backgroundRole, "buttonSecondary");
  EXPECT_EQ(buttons[0].hintKey, "ContinueWithoutRemovingExisitingCopiesOfApHint");
  EXPECT_TRUE(buttons[1].remove);
  EXPECT_EQ(buttons[1].key, "ButtonRemove");
  EXPECT_EQ(buttons[1].shortcut, "Return");
  EXPECT_EQ(buttons[1].backgroundRole, "buttonAttention");
  EXPECT_EQ(buttons[1].borderRole, "buttonAttentionBorder");
  EXPECT_EQ(buttons[1].hintKey, "RemoveExisitingCopiesOfApHint");
}

}  // namespace
}  // namespace orvanta
