#include "client/update/missing_configuration.h"

#include <cstdio>
#include <cstdlib>

#include "client/logging/logging.h"

namespace orvanta {

std::string missingConfigurationMessage(std::string_view key) {
  return "Missing or empty configuration key '" + std::string(key) + "'. Application cannot continue.";
}

void stopWithMissingConfiguration(std::string_view key) {
  const std::string message = missingConfigurationMessage(key);
  auto& logger = Logging::shared().logger();
  logger.fatal("Configuration", message);
  logger.flush();
  logger.waitForDeliveries();
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::exit(EXIT_FAILURE);
}

}  // namespace orvanta
