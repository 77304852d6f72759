#include "client/transport/channels/programming_error.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "client/logging/logging.h"

namespace orvanta {

void stopOnProgrammingError(std::string_view component, std::string_view message) {
  auto& logger = Logging::shared().logger();
  logger.fatal(component, std::string(message));
  // In the log file before the abort, so that the log says why the program ended.
  logger.flush();
  logger.waitForDeliveries();
  if (auto file = Logging::shared().fileOutputDelegate())
    file->waitUntilWritten();
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::abort();
}

void noteChannelGone(std::string_view component, std::string_view channelClass) {
  Logging::shared().logger().debug(component, std::string(channelClass) + " is gone: the session has ended");
}

}  // namespace orvanta
