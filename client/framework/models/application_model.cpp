#include "client/framework/models/application_model.h"

#include "base/value_description.h"

namespace orvanta {
namespace {

using value_description::boolean;
using value_description::date;

}  // namespace

std::string_view caseName(ApplicationModel::UIState state) {
  switch (state) {
    case ApplicationModel::UIState::visibile:
      return "visibile";
    case ApplicationModel::UIState::hidden:
      return "hidden";
  }
  return "hidden";
}

std::string ApplicationModel::stateDescription() const {
  return "AbleToShareScreen: " + boolean(ableToShareScreen) + "\nUnattandedMode: " + boolean(unattendedMode) +
         "\nRebootWaitsResolution: " + boolean(rebootWaitsResolution) +
         "\nAppStartTime: " + date(appStartTime);
}

std::string ApplicationModel::description() const {
  return "ApplicationModel(uiState: " + std::string(caseName(uiState)) +
         ", ableToShareScreen: " + boolean(ableToShareScreen) +
         ", unattendedMode: " + boolean(unattendedMode) +
         ", rebootWaitsResolution: " + boolean(rebootWaitsResolution) +
         ", appStartTime: " + date(appStartTime) + ")";
}

}  // namespace orvanta
