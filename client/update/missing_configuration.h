#pragma once

#include <string>
#include <string_view>

namespace orvanta {

// "Missing or empty configuration key '<key>'. Application cannot continue."
std::string missingConfigurationMessage(std::string_view key);

// Logs the message at fatal, writes it to standard error, flushes the log and ends the program with status 1.
[[noreturn]] void stopWithMissingConfiguration(std::string_view key);

}  // namespace orvanta
