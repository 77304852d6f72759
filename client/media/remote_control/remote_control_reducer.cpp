#include "client/media/remote_control/remote_control_reducer.h"

#include <type_traits>

namespace orvanta {

namespace {

using State = RemoteControlModel::RemoteControlState;
using Effect = RemoteControlEffect;

RemoteControlUpdate withState(RemoteControlModel model, State state, std::vector<Effect> effects = {}) {
  model.state = state;
  return RemoteControlUpdate::next(std::move(model), std::move(effects));
}

Effect report(BrieflogEvent::Kind kind) {
  return Effect{Effect::ReportStatus{BrieflogEvent(kind)}};
}

RemoteControlUpdate pause(const RemoteControlModel& model) {
  if (!model.isOn())
    return RemoteControlUpdate::noChange();
  return withState(model, State::paused, {report(BrieflogEvent::Kind::rcDisabledByUser)});
}

RemoteControlUpdate resume(const RemoteControlModel& model) {
  if (!model.isPaused())
    return RemoteControlUpdate::noChange();
  return withState(model, State::started, {report(BrieflogEvent::Kind::rcEnabled)});
}

RemoteControlUpdate reduceUser(const RemoteControlModel& model,
                               const RemoteControlUserEvent& event,
                               const RemoteControlReduceContext& context) {
  return std::visit(
      [&](const auto& item) -> RemoteControlUpdate {
        using T = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<T, RemoteControlUserEvent::StopPrivacyCurtain>) {
          if (context.dismissComboPressedByAgent)
            return RemoteControlUpdate::noChange();
          return RemoteControlUpdate::effectsOnly({Effect{Effect::StopPrivacyCurtain{}}});
        } else if constexpr (std::is_same_v<T, RemoteControlUserEvent::OpenAccessibilitySettings>) {
          return RemoteControlUpdate::effectsOnly({Effect{Effect::OpenAccessibilitySettings{}}});
        } else if constexpr (std::is_same_v<T, RemoteControlUserEvent::Pause>) {
          return pause(model);
        } else {
          return resume(model);
        }
      },
      event.value);
}

RemoteControlUpdate reduceExternal(const RemoteControlModel& model, const RemoteControlExternalEvent& event) {
  using X = RemoteControlExternalEvent;
  return std::visit(
      [&](const auto& item) -> RemoteControlUpdate {
        using T = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<T, X::SetRequestor>) {
          auto next = model;
          next.requestor = item.requestor;
          return RemoteControlUpdate::next(std::move(next));
        } else if constexpr (std::is_same_v<T, X::Start>) {
          return withState(model, State::starting,
                           {Effect{Effect::Start{}}, Effect{Effect::StartInterruptListener{}}});
        } else if constexpr (std::is_same_v<T, X::Stop>) {
          return withState(model, State::stopping,
                           {Effect{Effect::Stop{}}, Effect{Effect::StopInterruptListener{}},
                            Effect{Effect::StopPrivacyCurtain{}}});
        } else if constexpr (std::is_same_v<T, X::Pause>) {
          return pause(model);
        } else if constexpr (std::is_same_v<T, X::Resume>) {
          return resume(model);
        } else if constexpr (std::is_same_v<T, X::HidePrivacyCurtain>) {
          // The end of every remote control hides the curtain; only a curtain that was on is reported off, so
          // a session that never had one does not end with "Privacy curtain disabled".
          auto next = model;
          next.privacyCurtainOn = false;
          if (!model.privacyCurtainOn)
            return RemoteControlUpdate::next(std::move(next));
          return RemoteControlUpdate::next(std::move(next), {report(BrieflogEvent::Kind::curtainDisabled)});
        } else {
          auto next = model;
          next.privacyCurtainOn = true;
          return RemoteControlUpdate::next(std::move(next), {report(BrieflogEvent::Kind::curtainEnabled)});
        }
      },
      event.value);
}

RemoteControlUpdate reduceFeedback(const RemoteControlModel& model,
                                   const RemoteControlEffectsFeedbackEvent& event,
                                   const RemoteControlReduceContext& context) {
  using F = RemoteControlEffectsFeedbackEvent;
  return std::visit(
      [&](const auto& item) -> RemoteControlUpdate {
        using T = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<T, F::DidExecuteCommand>) {
          return RemoteControlUpdate::effectsOnly({report(BrieflogEvent::Kind::executedCommand)});
        } else if constexpr (std::is_same_v<T, F::DidExecuteSessionAwareCommand>) {
          return RemoteControlUpdate::effectsOnly({report(BrieflogEvent::Kind::rebootRequested)});
        } else if constexpr (std::is_same_v<T, F::DidStart>) {
          return withState(model, State::started);
        } else if constexpr (std::is_same_v<T, F::DidStop>) {
          return withState(model, State::stopped);
        } else if constexpr (std::is_same_v<T, F::DidInterrupt>) {
          // The acknowledgement may arrive after a pause or stop; it must not undo them.
          if (model.state != State::started)
            return RemoteControlUpdate::noChange();
          return withState(model, State::interrupted);
        } else if constexpr (std::is_same_v<T, F::DidInterruptNotifyOnly>) {
          return RemoteControlUpdate::effectsOnly({Effect{Effect::NotifyInterrupt{context.interruptDelay}}});
        } else {
          if (model.state != State::interrupted)
            return RemoteControlUpdate::noChange();
          return withState(model, State::started);
        }
      },
      event.value);
}

}  // namespace

RemoteControlUpdate reduceRemoteControl(const RemoteControlModel& model,
                                        const RemoteControlEvent& event,
                                        const RemoteControlReduceContext& context) {
  switch (event.value.index()) {
    case 0:
      return reduceUser(model, std::get<0>(event.value), context);
    case 1:
      return reduceFeedback(model, std::get<1>(event.value), context);
    default:
      return reduceExternal(model, std::get<2>(event.value));
  }
}

}  // namespace orvanta
