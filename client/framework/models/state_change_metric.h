#pragma once

#include <any>
#include <chrono>
#include <string>

namespace orvanta {

// One change of a loop model's state text, with the time the loop spent since its previous update.
struct StateChangeMetric {
  using Date = std::chrono::time_point<std::chrono::system_clock, std::chrono::duration<double>>;

  // The model before (`current`) and after (`next`) the update, each held as a value of its own model type;
  // empty for a model type whose states the analysis does not read (see controller_logging.h).
  struct ModelStates {
    std::any current;
    std::any next;
  };

  std::string modelName;
  ModelStates modelStates;
  std::string oldState;
  std::string newState;
  // The loop's previous update (or its start).
  Date previous{};
  Date current{};
  // `current` minus `previous`, in seconds.
  double duration = 0;
};

}  // namespace orvanta
