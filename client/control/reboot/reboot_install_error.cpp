#include "client/control/reboot/reboot_install_error.h"

#include <type_traits>

namespace orvanta {

std::string RebootInstallError::description() const {
  return std::visit(
      [](const auto& error) -> std::string {
        if constexpr (std::is_same_v<std::decay_t<decltype(error)>, Step>)
          return "step: " + error.error;
        else
          return "privileged command failed with status " + std::to_string(error.status) + ": " +
                 error.message;
      },
      value);
}

}  // namespace orvanta
