#pragma once

#include <string_view>
#include <vector>

// Splitting of the line-oriented text files the system publishes under /proc and /sys.
namespace orvanta {

// The fields of a line separated by runs of spaces and tabs; empty fields are not returned.
std::vector<std::string_view> splitFields(std::string_view line);

// The lines of a text, without their '\n'; a final '\n' does not start another line.
std::vector<std::string_view> splitLines(std::string_view text);

}  // namespace orvanta
