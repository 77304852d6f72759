#include "client/framework/controllers/controller_logging.h"

#include "client/logging/logging.h"

namespace orvanta {

// Looked up once and shared by every loop logger.
ApplicationLogger& controllerLoggingLogger() {
  static ApplicationLogger& logger = Logging::shared().logger();
  return logger;
}

bool controllerLoggingDebugEnabled() {
  return controllerLoggingLogger().isEnabled(LoggerVerbosity::debug);
}

bool controllerLoggingInfoEnabled() {
  return controllerLoggingLogger().isEnabled(LoggerVerbosity::info);
}

void controllerLoggingDebug(const std::string& component, std::string message) {
  controllerLoggingLogger().debug(component, std::move(message));
}

void controllerLoggingInfo(const std::string& component, std::string message) {
  controllerLoggingLogger().info(component, std::move(message));
}

}  // namespace orvanta
