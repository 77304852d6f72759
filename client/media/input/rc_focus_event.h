#pragma once

#include "client/media/input/executable_event.h"

namespace orvanta {

// A focus request: executing it posts nothing; the loop still counts it as an executed command.
class RCFocusEvent final : public ExecutableEvent {
 public:
  explicit RCFocusEvent(bool focusOn) : focusOn(focusOn) {}
  void execute(OVIO&) override {}

  bool focusOn;
};

}  // namespace orvanta
