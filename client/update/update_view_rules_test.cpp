#include "client/update/update_view_rules.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using Choice = platform::update::UpdateChoice;
using Role = UpdateButtonRole;
using Style = UpdateButtonStyle;

TEST(UpdateViewRulesTest, EachStateHasItsSizeBackgroundAndButtons) {
  struct Case {
    AppUpdaterState state;
    int minHeight;
    std::string_view background;
    bool spacerAndRow;
    std::vector<Role> buttons;
  };
  const Case cases[] = {
      {AppUpdaterState::updateAvailable, 200, "window", true, {Role::skip, Role::later, Role::install}},
      {AppUpdaterState::downloading, 120, "brand", false, {}},
      {AppUpdaterState::extracting, 120, "brand", false, {}},
      {AppUpdaterState::readyToInstall, 200, "window", true, {Role::close}},
      {AppUpdaterState::updateNotFound, 200, "window", true, {}},
      {AppUpdaterState::error, 200, "window", true, {Role::ok}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    const auto layout = updateViewLayout(c.state);
    EXPECT_EQ(layout.minWidth, 400);
    EXPECT_EQ(layout.minHeight, c.minHeight);
    EXPECT_EQ(layout.background, c.background);
    EXPECT_EQ(layout.headerSpacer, c.spacerAndRow);
    EXPECT_EQ(layout.buttonRow, c.spacerAndRow);
    std::vector<Role> roles;
    for (const auto& button : layout.buttons)
      roles.push_back(button.role);
    EXPECT_EQ(roles, c.buttons);
  }
}

TEST(UpdateViewRulesTest, ButtonsHaveTheirKeysWidthsAndStyles) {
  struct Case {
    AppUpdaterState state;
    Role role;
    std::string_view key;
    int width;
    Style style;
    bool spaceAfter;
  };
  const Case cases[] = {
      {AppUpdaterState::updateAvailable, Role::skip, "ButtonSkipVersion", 100, Style::gray, true},
      {AppUpdaterState::updateAvailable, Role::later, "ButtonNo", 30, Style::gray, false},
      {AppUpdaterState::updateAvailable, Role::install, "ButtonYes", 30, Style::highlighted, false},
      {AppUpdaterState::readyToInstall, Role::close, "ButtonClose", 50, Style::gray, false},
      {AppUpdaterState::error, Role::ok, "ButtonOk", 50, Style::gray, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key));
    const auto layout = updateViewLayout(c.state);
    const auto found = std::find_if(layout.buttons.begin(), layout.buttons.end(),
                                    [&](const auto& button) { return button.role == c.role; });
    ASSERT_NE(found, layout.buttons.end());
    EXPECT_EQ(found->key, c.key);
    EXPECT_EQ(found->labelWidth, c.width);
    EXPECT_EQ(found->style, c.style);
    EXPECT_EQ(found->spaceAfter, c.spaceAfter);
  }
}

// A screen whose actions and choices are written into one trace, in the order they happen.
struct TracedScreen {
  std::vector<std::string> trace;

  AppUpdaterScreen make(AppUpdaterState state, bool withActions) {
    AppUpdaterScreen screen;
    screen.state = state;
    if (withActions) {
      screen.skip = [this] { trace.push_back("skipAction"); };
      screen.later = [this] { trace.push_back("laterAction"); };
      screen.action = [this] { trace.push_back("action"); };
    }
    screen.onUpdateChoice = [this](Choice choice) {
      trace.push_back(choice == Choice::skip ? "skip" : choice == Choice::install ? "install" : "dismiss");
    };
    return screen;
  }
};

TEST(UpdateViewRulesTest, APressRunsTheButtonsActionThenReportsItsChoice) {
  struct Case {
    AppUpdaterState state;
    Role role;
    bool withActions;
    bool shown;
    std::vector<std::string> trace;
  };
  const Case cases[] = {
      {AppUpdaterState::updateAvailable, Role::skip, true, true, {"skipAction", "skip"}},
      {AppUpdaterState::updateAvailable, Role::later, true, true, {"laterAction", "dismiss"}},
      {AppUpdaterState::updateAvailable, Role::install, true, true, {"action", "install"}},
      // Closing the pending-install prompt keeps the install.
      {AppUpdaterState::readyToInstall, Role::close, true, true, {"action", "install"}},
      {AppUpdaterState::error, Role::ok, true, true, {"action"}},
      // Without actions the choices still go out; OK then does nothing.
      {AppUpdaterState::updateAvailable, Role::skip, false, true, {"skip"}},
      {AppUpdaterState::updateAvailable, Role::later, false, true, {"dismiss"}},
      {AppUpdaterState::updateAvailable, Role::install, false, true, {"install"}},
      {AppUpdaterState::readyToInstall, Role::close, false, true, {"install"}},
      {AppUpdaterState::error, Role::ok, false, true, {}},
      // A press that belongs to another screen (a view left over from an earlier step) answers nothing.
      {AppUpdaterState::downloading, Role::install, true, false, {}},
      {AppUpdaterState::extracting, Role::skip, true, false, {}},
      {AppUpdaterState::error, Role::install, true, false, {}},
      {AppUpdaterState::updateNotFound, Role::ok, true, false, {}},
      {AppUpdaterState::readyToInstall, Role::later, true, false, {}},
  };
  for (const auto& c : cases) {
    TracedScreen traced;
    SCOPED_TRACE(std::string(updateButtonRoleName(c.role)) + " in state " +
                 std::to_string(static_cast<int>(c.state)));
    EXPECT_EQ(pressUpdateButton(traced.make(c.state, c.withActions), c.role), c.shown);
    EXPECT_EQ(traced.trace, c.trace);
  }
}

TEST(UpdateViewRulesTest, AnActionThatReplacesTheScreenStillReportsTheChoice) {
  std::vector<Choice> choices;
  AppUpdaterScreen held;
  held.state = AppUpdaterState::updateAvailable;
  held.onUpdateChoice = [&](Choice choice) { choices.push_back(choice); };
  // The install action shows the next screen in the same place, as the window does.
  held.action = [&] { held = AppUpdaterScreen{}; };
  EXPECT_TRUE(pressUpdateButton(held, Role::install));
  EXPECT_EQ(choices, std::vector<Choice>{Choice::install});
}

TEST(UpdateViewRulesTest, RoleNamesRoundTrip) {
  for (Role role : {Role::skip, Role::later, Role::install, Role::close, Role::ok})
    EXPECT_EQ(updateButtonRoleFromName(updateButtonRoleName(role)), role);
  EXPECT_FALSE(updateButtonRoleFromName("Install").has_value());
  EXPECT_FALSE(updateButtonRoleFromName("").has_value());
}

}  // namespace
}  // namespace orvanta
