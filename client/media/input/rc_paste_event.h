#pragma once

#include <string>

#include "client/media/input/executable_event.h"

namespace orvanta {

// Pastes the technician's text (see OVIO::paste).
class RCPasteEvent final : public ExecutableEvent {
 public:
  explicit RCPasteEvent(std::string string) : string(std::move(string)) {}
  void execute(OVIO& input) override;

  std::string string;
};

}  // namespace orvanta
