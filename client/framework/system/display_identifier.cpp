#include "client/framework/system/display_identifier.h"

namespace orvanta {

std::string displayIdentifierString(uint32_t vendor, uint32_t model, uint32_t serial) {
  return std::to_string(vendor) + "-" + std::to_string(model) + "-" + std::to_string(serial);
}

}  // namespace orvanta
