#include "client/framework/registry/view_model_registry.h"

#include <mutex>
#include <utility>

#include "client/framework/registry/the_services.h"

namespace orvanta::view_model_registry {
namespace {

std::mutex& lock() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<Services>& installed() {
  static std::shared_ptr<Services> services;
  return services;
}

}  // namespace

void install(std::shared_ptr<Services> services) {
  std::lock_guard guard(lock());
  installed() = std::move(services);
}

std::shared_ptr<Services> current() {
  {
    std::lock_guard guard(lock());
    if (installed())
      return installed();
  }
  return TheServices::shared()->services();
}

}  // namespace orvanta::view_model_registry
