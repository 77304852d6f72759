#pragma once

#include <string>
#include <variant>

#include "client/control/reboot/reboot_install_error.h"

namespace orvanta {

// Why a remote restart was not started.
struct RebootError final {
  // The command holds no password.
  struct PasswordNotFound {
    std::string command;
    bool operator==(const PasswordNotFound&) const = default;
  };
  // Preparing the relaunch or checking the password failed.
  struct CouldNotReboot {
    RebootInstallError error;
    bool operator==(const CouldNotReboot&) const = default;
  };

  std::variant<PasswordNotFound, CouldNotReboot> value;
  bool operator==(const RebootError&) const = default;
};

}  // namespace orvanta
