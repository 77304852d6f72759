#pragma once

#include <string>

#include "client/media/input/executable_event.h"

namespace orvanta {

// Types the technician's text (see OVIO::typeText for which characters are typed).
class RCTextEvent final : public ExecutableEvent {
 public:
  explicit RCTextEvent(std::string string) : string(std::move(string)) {}
  void execute() override;

  std::string string;
};

// Pastes the technician's text (see OVIO::paste).
class RCPasteEvent final : public ExecutableEvent {
 public:
  explicit RCPasteEvent(std::string string) : string(std::move(string)) {}
  void execute() override;

  std::string string;
};

// A focus request: executing it posts nothing; the loop still counts it as an executed command.
class RCFocusEvent final : public ExecutableEvent {
 public:
  explicit RCFocusEvent(bool focusOn) : focusOn(focusOn) {}
  void execute() override {}

  bool focusOn;
};

}  // namespace orvanta
