#pragma once

#include <optional>
#include <string_view>

namespace platform::update {

// Where the updater keeps its persistent flags (the per-user settings store in the program).
class UpdateSettings {
 public:
  static constexpr std::string_view kAutomaticallyChecks = "UpdaterAutomaticallyChecks";
  static constexpr std::string_view kAutomaticallyDownloads = "UpdaterAutomaticallyDownloads";

  virtual ~UpdateSettings() = default;
  virtual std::optional<bool> boolValue(std::string_view key) const = 0;
  virtual void setBool(std::string_view key, bool value) = 0;
};

}  // namespace platform::update
