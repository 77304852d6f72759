#pragma once

#include <string_view>

namespace orvanta {

// The box of the option toggles: which palette roles it is drawn in and how large it is. The ordinary
// checkbox may be tinted (border and mark in the tint); the chat pane's larger one greys out while no agent
// is in the session.
class CheckboxRules final {
 public:
  struct Roles {
    std::string_view fill;
    // Empty when a tint replaces the role.
    std::string_view border;
    std::string_view mark;
    friend bool operator==(const Roles&, const Roles&) = default;
  };

  struct Metrics {
    double box = 0;
    double mark = 0;
    double borderWidth = 1;
    friend bool operator==(const Metrics&, const Metrics&) = default;
  };

  static Roles checkboxRoles(bool tinted);
  static Roles chatCheckboxRoles(bool sessionHasAgents);
  static Metrics checkboxMetrics() { return {14, 13, 1}; }
  static Metrics chatCheckboxMetrics() { return {16, 14, 1}; }
  // Whether a click or the space bar flips the value: always for the ordinary box, only with agents present
  // for the chat box.
  static bool activationToggles(bool chat, bool sessionHasAgents) { return !chat || sessionHasAgents; }
};

}  // namespace orvanta
