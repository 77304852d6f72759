#pragma once

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace orvanta {

// Points in time of the command agent's values (double seconds, so the distant past fits).
using AIAgentDate = std::chrono::time_point<std::chrono::system_clock, std::chrono::duration<double>>;

inline AIAgentDate aiAgentNow() {
  return std::chrono::time_point_cast<AIAgentDate::duration>(std::chrono::system_clock::now());
}

// One command as the technician requested it; never changed after the channel made it.
struct AIShellCommandRequest {
  std::string jobId;
  std::string command;
  std::optional<std::string> role;  // "admin" (any letter case) runs the command as root
  std::optional<std::string> cli;
  bool keepTerminal = false;  // run where the user can watch it
  std::optional<std::string> label;
  std::optional<std::string> connectionId;
  std::optional<std::int64_t> top;
  std::optional<std::int64_t> tail;
  std::optional<std::int64_t> maxLines;
  std::optional<std::int64_t> updateIntervalMs;
  std::optional<std::string> commandType;
  AIAgentDate receivedAt{};

  bool operator==(const AIShellCommandRequest&) const = default;

  // Whether the role asks for the elevated session.
  bool runsElevated() const {
    if (!role)
      return false;
    std::string lower = *role;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower == "admin";
  }
};

}  // namespace orvanta
