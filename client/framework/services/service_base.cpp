#include "client/framework/services/service_base.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "client/logging/logging.h"

namespace orvanta {
namespace {

constexpr std::string_view kLifetimeComponent = "Sevice Lifetime";

}  // namespace

void ServiceLifetime::initialize() {
  ServiceLifetimeHelper::logInitialize(*this);
}

void ServiceLifetime::dispose() {
  ServiceLifetimeHelper::logDispose(*this);
}

void ServiceLifetimeHelper::logInitialize(const ServiceLifetime& service) {
  Logging::shared().logger().trace(kLifetimeComponent, "Initializing service: " + typeName(service));
}

void ServiceLifetimeHelper::logDispose(const ServiceLifetime& service) {
  Logging::shared().logger().trace(kLifetimeComponent, "Dispose service: " + typeName(service));
}

std::string ServiceLifetimeHelper::typeName(const ServiceLifetime& service) {
  const char* mangled = typeid(service).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                   std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

}  // namespace orvanta
