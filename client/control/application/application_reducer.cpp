#include "client/control/application/application_reducer.h"

#include <type_traits>
#include <variant>

namespace orvanta {

namespace {

using U = ApplicationUserEvent;
using F = ApplicationEffectsFeedbackEvent;
using X = ApplicationExternalEvent;
using E = ApplicationEffect;

ApplicationUpdate only(E effect) {
  return ApplicationUpdate::effectsOnly({std::move(effect)});
}

ApplicationUpdate reduceUser(const U& event) {
  return std::visit(
      [](const auto& item) -> ApplicationUpdate {
        using T = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<T, U::RemoveExisitingInstallations>)
          return only(E{E::RemoveExisitingInstallations{item.paths}});
        else if constexpr (std::is_same_v<T, U::Close>)
          return only(E{E::Close{}});
        else
          return only(E{E::OpenScreenRecordingInSettings{}});
      },
      event.value);
}

ApplicationUpdate reduceFeedback(const ApplicationModel& model, const F& event) {
  return std::visit(
      [&model](const auto& item) -> ApplicationUpdate {
        using T = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<T, F::DidReadScreenRecordingCapability>) {
          ApplicationModel next = model;
          next.ableToShareScreen = item.granted;
          return ApplicationUpdate::next(next);
        } else {
          return only(E{E::ShowMessage{item.message}});
        }
      },
      event.value);
}

ApplicationUpdate reduceExternal(const ApplicationModel& model, const X& event) {
  return std::visit(
      [&model](const auto& item) -> ApplicationUpdate {
        using T = std::decay_t<decltype(item)>;
        ApplicationModel next = model;
        if constexpr (std::is_same_v<T, X::SetUnattendedMode>) {
          next.unattendedMode = item.on;
          // Leaving unattended mode does not switch the other loops' prompts back on.
          if (!item.on)
            return ApplicationUpdate::next(next);
          return ApplicationUpdate::next(next, {E{E::SetUnattendedMode{}}});
        } else if constexpr (std::is_same_v<T, X::DetectOtherCopiesOfAppBlockingScreenRecordingPermission>) {
          return only(E{E::DetectPreviousInstallations{item.value}});
        } else if constexpr (std::is_same_v<T, X::SetAppStartTime>) {
          next.appStartTime = item.time;
          return ApplicationUpdate::next(next);
        } else if constexpr (std::is_same_v<T, X::RequestReboot>) {
          next.rebootWaitsResolution = true;
          return ApplicationUpdate::next(next, {E{E::RequestReboot{}}});
        } else if constexpr (std::is_same_v<T, X::ShowUI>) {
          next.uiState = ApplicationModel::UIState::visibile;
          return ApplicationUpdate::next(next);
        } else {
          next.uiState = ApplicationModel::UIState::hidden;
          return ApplicationUpdate::next(next);
        }
      },
      event.value);
}

}  // namespace

ApplicationUpdate reduceApplication(const ApplicationModel& model, const ApplicationEvent& event) {
  switch (event.value.index()) {
    case 0:
      return reduceUser(std::get<0>(event.value));
    case 1:
      return reduceFeedback(model, std::get<1>(event.value));
    default:
      return reduceExternal(model, std::get<2>(event.value));
  }
}

}  // namespace orvanta
