#pragma once

#include <vector>

#include "client/framework/loop/update_result.h"

// The four hooks through which an EventLoop reports its activity to a logger (the loop logging attaches one
// to every controller's loop). All hooks run on the loop's thread, inside the loop's processing.
namespace orvanta {

template <typename Model, typename Event, typename Effect>
class LoopLogger {
 public:
  virtual ~LoopLogger() = default;
  virtual void loopWillStart(const Model& model) = 0;
  virtual void loopDidStart(const Model& model, const std::vector<Effect>& effects) = 0;
  virtual void loopWillUpdate(const Model& model, const Event& event) = 0;
  virtual void loopDidUpdate(const Model& model,
                             const Event& event,
                             const UpdateResult<Model, Effect>& result) = 0;
};

}  // namespace orvanta
