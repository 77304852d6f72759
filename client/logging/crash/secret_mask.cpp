#include "client/logging/crash/secret_mask.h"

namespace orvanta {

std::string maskSecret(std::string_view secret) {
  const std::string length = " (" + std::to_string(secret.size()) + ")";
  if (secret.size() <= 4)
    return "**" + length;
  return "**" + std::string(secret.substr(secret.size() - 2)) + length;
}

}  // namespace orvanta
