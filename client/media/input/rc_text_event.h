#pragma once

#include <string>

#include "client/media/input/executable_event.h"

namespace orvanta {

// Types the technician's text (see OVIO::typeText for which characters are typed).
class RCTextEvent final : public ExecutableEvent {
 public:
  explicit RCTextEvent(std::string string) : string(std::move(string)) {}
  void execute(OVIO& input) override;

  std::string string;
};

}  // namespace orvanta
