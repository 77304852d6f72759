#include "client/control/application/application_termination.h"

#include <mutex>
#include <string>
#include <utility>

#include "client/logging/logging.h"

namespace orvanta {

namespace {

std::mutex& handlerMutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<void()>& handlerSlot() {
  static std::function<void()> handler;
  return handler;
}

}  // namespace

void ApplicationTermination::setHandler(std::function<void()> handler) {
  std::lock_guard lock(handlerMutex());
  handlerSlot() = std::move(handler);
}

void ApplicationTermination::request(std::string_view reason) {
  Logging::shared().logger().info("Application", "Termination requested: " + std::string(reason));
  std::function<void()> handler;
  {
    // The handler runs outside the lock so that it may itself replace the handler or request again.
    std::lock_guard lock(handlerMutex());
    handler = handlerSlot();
  }
  if (!handler) {
    Logging::shared().logger().error("Application",
                                     "Termination requested but no termination handler is set");
    return;
  }
  handler();
}

}  // namespace orvanta
