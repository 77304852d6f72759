#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace orvanta {

// The per-user settings store: one JSON object in a file of the user's configuration folder
// ($XDG_CONFIG_HOME/orvanta/defaults.json). Every read goes to the file, so values written by another process
// are seen at once; every write replaces the file atomically (a temporary file in the same folder, flushed to
// disk, then renamed over it), mode 0600 in a 0700 folder. Safe from any thread.
class UserDefaults final {
 public:
  // The store of the current user. Tests get a private folder through XDG_CONFIG_HOME.
  static UserDefaults& standard();
  // Where the store of the current user lives: $XDG_CONFIG_HOME (or ~/.config) /orvanta/defaults.json.
  static std::filesystem::path standardFile();

  explicit UserDefaults(std::filesystem::path file);
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  std::optional<nlohmann::json> value(std::string_view key) const;
  // The value under `key` when it is a text.
  std::optional<std::string> string(std::string_view key) const;

  // Each returns whether the file now holds the change; a failure is logged.
  bool set(std::string_view key, nlohmann::json value);
  bool remove(std::string_view key);

  const std::filesystem::path& file() const { return file_; }

 private:
  enum class ReadOutcome { ok, missing, unreadable, malformed };
  ReadOutcome read(nlohmann::json& object) const;
  bool write(const nlohmann::json& object) const;
  bool modify(std::string_view key, const std::optional<nlohmann::json>& value);

  const std::filesystem::path file_;
  mutable std::mutex mutex_;
};

}  // namespace orvanta
