#include "client/update/update_view_rules.h"

#include <algorithm>
#include <array>
#include <utility>

namespace orvanta {

namespace {

using Choice = platform::update::UpdateChoice;

constexpr UpdateButtonLayout kSkip{UpdateButtonRole::skip, "ButtonSkipVersion", 100, UpdateButtonStyle::gray,
                                   true};
constexpr UpdateButtonLayout kLater{UpdateButtonRole::later, "ButtonNo", 30, UpdateButtonStyle::gray, false};
constexpr UpdateButtonLayout kInstall{UpdateButtonRole::install, "ButtonYes", 30,
                                      UpdateButtonStyle::highlighted, false};
constexpr UpdateButtonLayout kClose{UpdateButtonRole::close, "ButtonClose", 50, UpdateButtonStyle::gray,
                                    false};
constexpr UpdateButtonLayout kOk{UpdateButtonRole::ok, "ButtonOk", 50, UpdateButtonStyle::gray, false};

constexpr std::array<std::pair<UpdateButtonRole, std::string_view>, 5> kRoleNames{{
    {UpdateButtonRole::skip, "skip"},
    {UpdateButtonRole::later, "later"},
    {UpdateButtonRole::install, "install"},
    {UpdateButtonRole::close, "close"},
    {UpdateButtonRole::ok, "ok"},
}};

}  // namespace

UpdateViewLayout updateViewLayout(AppUpdaterState state) {
  UpdateViewLayout layout;
  switch (state) {
    case AppUpdaterState::downloading:
    case AppUpdaterState::extracting:
      // Progress: the two texts centred on the brand colour, nothing to press.
      layout.minHeight = 120;
      layout.background = "brand";
      return layout;
    case AppUpdaterState::updateAvailable:
      layout.buttons = {kSkip, kLater, kInstall};
      break;
    case AppUpdaterState::readyToInstall:
      layout.buttons = {kClose};
      break;
    case AppUpdaterState::error:
      layout.buttons = {kOk};
      break;
    case AppUpdaterState::updateNotFound:
      // The row stays, empty.
      break;
  }
  layout.minHeight = 200;
  layout.background = "window";
  layout.headerSpacer = true;
  layout.buttonRow = true;
  return layout;
}

UpdateButtonPress updateButtonPress(UpdateButtonRole role) {
  using Action = UpdateButtonPress::Action;
  switch (role) {
    case UpdateButtonRole::skip:
      return {Action::skip, Choice::skip};
    case UpdateButtonRole::later:
      return {Action::later, Choice::dismiss};
    case UpdateButtonRole::install:
      return {Action::action, Choice::install};
    case UpdateButtonRole::close:
      // Closing the pending-install prompt keeps the accepted install.
      return {Action::action, Choice::install};
    case UpdateButtonRole::ok:
      return {Action::action, std::nullopt};
  }
  return {Action::action, std::nullopt};
}

bool pressUpdateButton(AppUpdaterScreen screen, UpdateButtonRole role) {
  const auto buttons = updateViewLayout(screen.state).buttons;
  if (std::none_of(buttons.begin(), buttons.end(),
                   [role](const auto& button) { return button.role == role; }))
    return false;
  const auto press = updateButtonPress(role);
  const std::function<void()>* action = nullptr;
  switch (press.runs) {
    case UpdateButtonPress::Action::skip:
      action = &screen.skip;
      break;
    case UpdateButtonPress::Action::later:
      action = &screen.later;
      break;
    case UpdateButtonPress::Action::action:
      action = &screen.action;
      break;
  }
  if (*action)
    (*action)();
  if (press.choice && screen.onUpdateChoice)
    screen.onUpdateChoice(*press.choice);
  return true;
}

std::string_view updateButtonRoleName(UpdateButtonRole role) {
  for (const auto& [value, name] : kRoleNames) {
    if (value == role)
      return name;
  }
  return "ok";
}

std::optional<UpdateButtonRole> updateButtonRoleFromName(std::string_view name) {
  for (const auto& [value, known] : kRoleNames) {
    if (known == name)
      return value;
  }
  return std::nullopt;
}

}  // namespace orvanta
