#pragma once

#include <optional>
#include <utility>
#include <vector>

// What a reducer returns: the next model (none when the model does not change) and the effects to run, in
// order.
//
//   return UpdateResult<StateModel, StateEffect>::next(model, {StateEffect{Save{true}}});
//   return UpdateResult<StateModel, StateEffect>::noChange();
namespace orvanta {

template <typename Model, typename Effect>
struct UpdateResult final {
  std::optional<Model> model;
  std::vector<Effect> effects;

  static UpdateResult noChange() { return {}; }
  static UpdateResult next(Model model, std::vector<Effect> effects = {}) {
    return {std::optional<Model>(std::move(model)), std::move(effects)};
  }
  static UpdateResult effectsOnly(std::vector<Effect> effects) { return {std::nullopt, std::move(effects)}; }
};

}  // namespace orvanta
