#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace kestrix {

// A shell command the technician ran (eventType "RemoteCommand"); always remote.
struct OVUILogRemoteCommand {
  int64_t id = 0;
  int64_t timestamp = 0;
  std::string eventType = "RemoteCommand";
  std::string cli;
  std::string role;
  std::string command;
  std::string details;
  bool isRemoteControlEvent = true;

  bool operator==(const OVUILogRemoteCommand&) const = default;

  nlohmann::json toFileForm() const;
  static std::optional<OVUILogRemoteCommand> fromFileForm(const nlohmann::json& object, std::string& error);
  nlohmann::json toDictionary() const;
};

}  // namespace kestrix
