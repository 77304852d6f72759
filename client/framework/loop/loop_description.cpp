#include "client/framework/loop/loop_description.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace orvanta::loop_description_detail {

std::string shortTypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  // Template arguments are not part of the short form.
  if (auto angle = name.find('<'); angle != std::string::npos) {
    name.erase(angle);
  }
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t colon = name.find("::", start);
    parts.push_back(name.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
    if (colon == std::string::npos) {
      break;
    }
    start = colon + 2;
  }
  if (parts.size() >= 2 && parts[parts.size() - 2] != "orvanta") {
    return parts[parts.size() - 2] + "." + parts.back();
  }
  return parts.back();
}

}  // namespace orvanta::loop_description_detail
