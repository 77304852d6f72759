#pragma once

#include <string>
#include <string_view>

namespace orvanta {

// Ends the process over a fault it cannot go on from: logs `message` at fatal level under `component`, waits
// until the log file holds it, writes it to standard error and exits with status 1. Runs no exit handlers, so
// other threads are not torn down under their feet.
[[noreturn]] void stopWithFatalError(std::string_view component, const std::string& message);

}  // namespace orvanta
