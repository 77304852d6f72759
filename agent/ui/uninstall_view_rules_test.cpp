#include "agent/ui/uninstall_view_rules.h"

#include <gtest/gtest.h>

#include <Qt>

#include "agent/ui/uninstall_rules_qml.h"
#include "client/ui/foundation/qt/control_rules.h"

namespace tarsel {
namespace {

TEST(UninstallViewRulesTest, ConfirmationTextsAndButtons) {
  const auto layout = uninstallConfirmationLayout();
  EXPECT_EQ(layout.title, "Orvanta Tarsel Uninstall");
  EXPECT_EQ(layout.message, "Are you sure you want to uninstall Orvanta Tarsel?");
  struct Expected {
    std::string_view label;
    UninstallButtonStyle style;
    double width;
    UninstallChoice choice;
    int standardStyle;
  };
  // Left to right: the harmless button first, the removal on the emphasised one.
  const Expected expected[] = {
      {"Close", UninstallButtonStyle::gray, 100, UninstallChoice::close, orvanta::ControlRules::Secondary},
      {"YES, Uninstall", UninstallButtonStyle::highlighted, 130, UninstallChoice::uninstall,
       orvanta::ControlRules::Primary},
  };
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const auto& button = layout.buttons[i];
    EXPECT_EQ(button.label, expected[i].label);
    EXPECT_EQ(button.style, expected[i].style);
    EXPECT_EQ(button.labelWidth, expected[i].width);
    EXPECT_EQ(button.labelHeight, 30);
    EXPECT_EQ(button.choice, expected[i].choice);
    EXPECT_EQ(standardButtonStyleFor(button.style), expected[i].standardStyle);
  }
  // Both buttons, their spacing and the default space fit the least width, so the row never overflows.
  const auto buttonWidth = [&](const UninstallButton& b) { return b.labelWidth + 2 * layout.defaultSpace; };
  const double row = layout.defaultSpace + buttonWidth(layout.buttons[0]) + layout.buttonSpacing +
                     buttonWidth(layout.buttons[1]) + layout.defaultSpace;
  EXPECT_LE(row, layout.minWidth);
  EXPECT_EQ(layout.minHeight, 200);
}

TEST(UninstallViewRulesTest, KeysOfTheConfirmationAndTheAlerts) {
  struct Case {
    int qtKey;
    DialogKey key;
    std::optional<UninstallChoice> confirmation;
    bool closesAlert;
  };
  // No key alone removes the agent; Escape always leaves.
  const Case cases[] = {
      {Qt::Key_Escape, DialogKey::escape, UninstallChoice::close, true},
      {Qt::Key_Return, DialogKey::returnKey, std::nullopt, true},
      {Qt::Key_Enter, DialogKey::enter, std::nullopt, true},
      {Qt::Key_Space, DialogKey::space, std::nullopt, false},
      {Qt::Key_Y, DialogKey::other, std::nullopt, false},
      {Qt::Key_Delete, DialogKey::other, std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.qtKey);
    EXPECT_EQ(dialogKeyOf(c.qtKey), c.key);
    EXPECT_EQ(confirmationKeyChoice(c.key), c.confirmation);
    EXPECT_EQ(alertKeyCloses(c.key), c.closesAlert);
  }
}

TEST(UninstallViewRulesTest, AlertContent) {
  struct Case {
    UninstallResult result;
    std::string given;
    std::string message;
    bool quits;
  };
  const std::string failure =
      "An error occurred while trying to uninstall Orvanta Tarsel. Please ensure you have administrator "
      "privileges and try again.";
  const Case cases[] = {
      {UninstallResult::failed, failure, failure, false},
      // The success alert has its own text whatever it is handed.
      {UninstallResult::uninstalled, "ignored", "Orvanta Tarsel is uninstalled", true},
      {UninstallResult::uninstalled, "", "Orvanta Tarsel is uninstalled", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const auto content = uninstallAlertContent(c.result, c.given);
    EXPECT_EQ(content.message, c.message);
    EXPECT_EQ(content.button, "Close");
    EXPECT_EQ(content.quitsWhenClosed, c.quits);
  }
}

}  // namespace
}  // namespace tarsel
