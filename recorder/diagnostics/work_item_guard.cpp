#include "recorder/diagnostics/work_item_guard.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

namespace kestrix {
namespace {

std::string readableTypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

}  // namespace

std::string CaughtException::localizedDescription() const {
  return reason.empty() ? name : name + ": " + reason;
}

std::optional<CaughtException> WorkItemGuard::perform(const std::function<void()>& workItem) {
  try {
    if (workItem)
      workItem();
    return std::nullopt;
  } catch (const std::exception& exception) {
    return CaughtException{readableTypeName(typeid(exception)), exception.what()};
  } catch (...) {
    auto* type = abi::__cxa_current_exception_type();
    return CaughtException{type != nullptr ? readableTypeName(*type) : "unknown exception", {}};
  }
}

}  // namespace kestrix
