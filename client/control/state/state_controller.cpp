#include "client/control/state/state_controller.h"

#include <utility>

#include "client/logging/logging.h"
#include "client/transport/channels/communication_service.h"
#include "client/transport/channels/state_channel.h"

namespace orvanta {
namespace {

constexpr std::string_view kComponent = "State Controller";

using U = StateUserEvent;
using F = StateEffectsFeedbackEvent;
using Result = UpdateResult<StateModel, StateEffect>;

Result changed(StateModel model, std::vector<StateEffect> effects = {}) {
  return Result{std::move(model), std::move(effects)};
}

}  // namespace

Result reduceState(const StateModel& model, const StateLoopEvent& event) {
  StateModel next = model;
  if (const auto* user = std::get_if<U>(&event.value)) {
    const auto& add = std::get<U::AddFocusOnChatValue>(user->value);
    next.focusOnChat = add.focusOnChat;
    return changed(next, {StateEffect{StateEffect::SaveFocusOnChatValue{add.focusOnChat}}});
  }
  if (const auto* feedback = std::get_if<F>(&event.value)) {
    if (const auto* insert = std::get_if<F::InsertFocusOnChat>(&feedback->value))
      next.focusOnChat = insert->focusOnChat;
    else if (std::holds_alternative<F::StreamPaused>(feedback->value))
      next.streamPaused = true;
    else
      next.streamPaused = false;
    return changed(next);
  }
  return {};
}

StateController::StateController(ConstructionKey key, Options options)
    : ControllerWithEventHandlers(key, &reduceState), options_(std::move(options)) {}

void StateController::start() {
  auto services = options_.services.lock();
  if (auto communication = services ? services->communication() : nullptr)
    communication->channel<StateChannel>()->setStateDelegate(weakSelf<StateController>());
  else
    Logging::shared().logger().error(kComponent,
                                     "No communication service: the state channel is not connected.");
}

void StateController::insertFocusOnChat(bool focusOnChat) {
  dispatchEvent(F{F::InsertFocusOnChat{focusOnChat}});
}

void StateController::streamPaused() {
  dispatchEvent(F{F::StreamPaused{}});
}

void StateController::streamResumed() {
  dispatchEvent(F{F::StreamResumed{}});
}

EffectRouter<StateEffect> StateController::effectRouter() {
  EffectRouter<StateEffect> router;
  router.on<StateEffect::SaveFocusOnChatValue>(
      [weak = weakSelf<StateController>()](const StateEffect::SaveFocusOnChatValue& save) {
        auto self = weak.lock();
        if (!self)
          return;
        auto services = self->options_.services.lock();
        auto communication = services ? services->communication() : nullptr;
        // The chat window can take or lose the focus after the end of the session dropped the channels.
        if (auto state = communication ? communication->findChannel<StateChannel>() : nullptr)
          state->saveFocusOnChat(save.focusOnChat);
        else if (communication)
          Logging::shared().logger().debug(kComponent,
                                           "The chat's focus is not saved: the session's channels are gone");
      });
  return router;
}

}  // namespace orvanta
