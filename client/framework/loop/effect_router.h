#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <functional>
#include <utility>
#include <variant>

#include "client/framework/loop/event.h"

// The table that tells a loop which handler runs each effect case. A controller builds it in its
// effectRouter() override; handlers hold the controller weakly and feed their outcome back as
// effects-feedback events:
//
//   EffectRouter<StateEffect> effectRouter() override {
//     EffectRouter<StateEffect> router;
//     router.on<StateEffect::SaveFocusOnChatValue>([w = weakSelf<StateController>()](const auto& effect) {
//       if (auto self = w.lock()) self->save(effect.focusOnChat);
//     });
//     return router;
//   }
//
// An effect whose case has no handler is dropped. A later on<> for the same case replaces the earlier
// handler.
namespace orvanta {

template <CaseEnum Effect>
class EffectRouter final {
 public:
  using Handler = std::function<void(const Effect&)>;

  // The handler takes the case struct (const Case&) or nothing.
  template <typename Case, typename F>
  requires CaseOf<Case, Effect> &&
      (std::invocable<F&, const Case&> || std::invocable<F&>)EffectRouter& on(F handler) {
    handlers_[caseIndex<Case, Effect>()] = [handler = std::move(handler)](const Effect& effect) mutable {
      if (const Case* item = std::get_if<Case>(&effect.value)) {
        if constexpr (std::invocable<F&, const Case&>)
          handler(*item);
        else
          handler();
      }
    };
    return *this;
  }

  bool empty() const {
    for (const auto& handler : handlers_) {
      if (handler)
        return false;
    }
    return true;
  }

  // The loop's effect handler: runs the handler registered for the effect's case, if any.
  Handler toEffectHandler() && {
    return [handlers = std::move(handlers_)](const Effect& effect) {
      const std::size_t index = effect.value.index();
      if (index < handlers.size() && handlers[index])
        handlers[index](effect);
    };
  }

 private:
  static constexpr std::size_t kCaseCount =
      std::variant_size_v<std::remove_cvref_t<decltype(std::declval<const Effect&>().value)>>;
  std::array<Handler, kCaseCount> handlers_;
};

}  // namespace orvanta
