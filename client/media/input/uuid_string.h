#pragma once

#include <string>

namespace orvanta {

// A new random (version 4) UUID in its upper-case text form.
std::string newUuidString();

}  // namespace orvanta
