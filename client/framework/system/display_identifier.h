#pragma once

#include <cstdint>
#include <string>

namespace orvanta {

// The text that names a display across reconfigurations: vendor, model and serial number of its EDID in
// decimal, joined with "-" ("16-7-0").
std::string displayIdentifierString(uint32_t vendor, uint32_t model, uint32_t serial);

}  // namespace orvanta
