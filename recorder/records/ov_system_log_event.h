#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace kestrix {

// A system record. The recorder makes none itself; one only comes back from a recording-file entry of the
// kind "System" or "Application". Its own file form carries no "eventType".
struct OVSystemLogEvent {
  int64_t id = 0;
  int64_t timestamp = 0;
  std::string type;
  std::string description;

  bool operator==(const OVSystemLogEvent&) const = default;

  nlohmann::json toFileForm() const;
  static std::optional<OVSystemLogEvent> fromFileForm(const nlohmann::json& object, std::string& error);
  // Only "id", "ts" and "eventInfo" {"name": "System"}.
  nlohmann::json toDictionary() const;
};

}  // namespace kestrix
