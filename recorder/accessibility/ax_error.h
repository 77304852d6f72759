#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/accessibility/ax_types.h"

namespace kestrix {

using platform::AXError;

// The error domain under which accessibility failures are reported.
inline constexpr std::string_view kAXErrorDomain = "ApplicationServices.AXError";

// The name of a result code ("NoValue"); "<Unknown>" for a code outside the table.
std::string_view axErrorName(AXError error);
// "AXError." followed by the name: the text of a failure.
std::string axErrorText(AXError error);

}  // namespace kestrix
