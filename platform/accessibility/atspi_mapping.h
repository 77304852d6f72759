#pragma once

#include <string>
#include <string_view>

#include "platform/accessibility/ax_types.h"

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

// What a failed call on the accessibility bus means to the caller, from the bus's error message: the
// application took too long (cannotComplete), it or its element is gone (invalidUIElement), or else (failure).
AXError axErrorForBusFailure(std::string_view message);

}  // namespace platform
