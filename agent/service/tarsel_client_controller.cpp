#include "agent/service/tarsel_client_controller.h"

namespace tarsel {

TarselClientController::TarselClientController(ConstructionKey key)
    : ControllerWithEventHandlers(key, &TarselClientController::reduce) {}

TarselClientController::Result TarselClientController::reduce(const TarselClientModel& model,
                                                              const Event& event) {
  if (const auto* external = std::get_if<TarselClientExternalEvent>(&event.value)) {
    if (const auto* policy = std::get_if<TarselClientExternalEvent::PolicyOverride>(&external->value)) {
      if (model.policyOverride == policy->policy)
        return Result::noChange();
      TarselClientModel next = model;
      next.policyOverride = policy->policy;
      return Result::next(std::move(next));
    }
  }
  return Result::noChange();
}

}  // namespace tarsel
