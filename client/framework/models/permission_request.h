#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "base/raw_values.h"

namespace orvanta {

// What a technician may ask the user for, in the order the always-allow storage keys follow.
enum class PermissionPrivilege {
  remotecontrol,
  laserpointer,
  privacycurtain,
};

inline constexpr std::array<std::string_view, 3> kPermissionPrivilegeRawValues = {
    "remote-control",
    "laser-pointer",
    "privacy-curtain",
};

constexpr std::string_view rawValue(PermissionPrivilege privilege) {
  return rawValueIn(kPermissionPrivilegeRawValues, privilege);
}

constexpr std::optional<PermissionPrivilege> permissionPrivilegeFromRaw(std::string_view raw) {
  return caseFromRawValue<PermissionPrivilege>(kPermissionPrivilegeRawValues, raw);
}

// The case name, as the session model's text form shows it.
std::string_view caseName(PermissionPrivilege privilege);

// A technician's request for a privilege, raised on the permission channels and answered by the user.
struct PermissionRequest {
  // The connection id of the requesting technician.
  std::string id;
  std::string name;
  PermissionPrivilege privilege = PermissionPrivilege::remotecontrol;
  std::chrono::time_point<std::chrono::system_clock, std::chrono::duration<double>> date{};

  bool operator==(const PermissionRequest&) const = default;

  // "PermissionRequest(id: "...", name: "...", privilege: remotecontrol, date: 2026-01-02 03:04:05 +0000)".
  std::string description() const;
};

}  // namespace orvanta
