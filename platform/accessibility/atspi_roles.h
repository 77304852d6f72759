#pragma once

#include <string>

namespace platform {

// The role names of the element interface for an element of the accessibility bus.
struct AXRoleNames {
  std::string role;
  std::string subrole;  // empty: none
  bool operator==(const AXRoleNames&) const = default;
};

// `atspiRole` is the bus's role number (AtspiRole); `topLevel`: the element is a child of an application,
// that is one of its windows, whatever role the toolkit gives it.
AXRoleNames axRoleNamesFor(int atspiRole, bool topLevel);

// Roles whose text is a password: their value is never read.
bool isPasswordRole(int atspiRole);
// Roles whose value is their checked state (1 or 0).
bool isCheckableRole(int atspiRole);

}  // namespace platform
