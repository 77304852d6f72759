#include "client/config/fatal_stop.h"

#include <cstdio>
#include <cstdlib>

#include "client/logging/logging.h"

namespace orvanta {

void stopWithFatalError(std::string_view component, const std::string& message) {
  auto& logging = Logging::shared();
  logging.logger().fatal(component, message);
  logging.logger().flush();
  logging.logger().waitForDeliveries();
  if (auto file = logging.fileOutputDelegate())
    file->waitUntilWritten();
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(EXIT_FAILURE);
}

}  // namespace orvanta
