#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "agent/service/config_plist.h"
#include "agent/service/storage_key.h"
#include "client/framework/services/service_base.h"
#include "client/logging/applogger/logger_verbosity.h"

namespace tarsel {

// The agent's configuration: one text-to-text dictionary in memory, loaded once from "Config.plist" and
// rewritten whole after every change. One configuration per account: the folder is the agent user's own and
// 0700, the file 0600, replaced by renaming a new file over it.
//
// Loading: no file (or no folder) gives the built-in defaults; a file that is a dictionary of texts replaces
// them entirely (a key missing from it has no value). A file that is no such dictionary is renamed
// "Config.plist.damaged" and the defaults apply; a link, a file of another user or one others may write is not
// read (the defaults apply, and the next write replaces it). Each case is logged.
//
// Every operation runs under one lock, file writes included, so it may be called from any thread.
class TheStorageService final : public orvanta::ServiceBase {
 public:
  static constexpr std::string_view kFolderName = "OrvantaTarsel";
  static constexpr std::string_view kFileName = "Config.plist";
  static constexpr std::string_view kDamagedFileName = "Config.plist.damaged";
  static constexpr std::string_view kLogComponent = "TheStorageService";

  struct Options {
    // The folder of "Config.plist"; none takes PathUtilities::sharedSubdirectory("OrvantaTarsel").
    std::optional<std::filesystem::path> folder;
    // Where the service's log lines go; none sends them to the agent's shared logger.
    std::function<void(orvanta::LoggerVerbosity, std::string)> log;
    // Where the sealing failure message goes; none writes to standard output.
    std::function<void(std::string_view)> standardOutput;
  };

  TheStorageService();
  explicit TheStorageService(Options options);

  TheStorageService(const TheStorageService&) = delete;
  TheStorageService& operator=(const TheStorageService&) = delete;

  // Every key but "password", empty, except "authMode" "noauth", "hideUI" "true", "enableLog" and "uploadLog"
  // "false".
  static ConfigDictionary defaults();

  // The stored text; none when the key is missing or its text is empty.
  std::optional<std::string> get(StorageKey key) const;
  // Stores the text (none removes the key) and rewrites the file. Setting "uuid" re-protects the password with
  // the new identifier in the same locked step, so it stays readable.
  void set(std::optional<std::string> value, StorageKey key);
  void remove(StorageKey key);

  // The clear text of a protected value. A value of the protected shape that does not open under the current
  // "uuid" is lost: none, with a warning, and it stays as it is. Text of any other shape is a value written in
  // clear: it is protected in place and returned unchanged.
  std::optional<std::string> getDecrypted(StorageKey key);
  // Protects the text keyed by "uuid" (empty when none) and stores it; a sealing failure stores nothing.
  void setEncrypted(std::string_view clear, StorageKey key);

  ConfigDictionary config() const;
  // Edits the dictionary in one locked step and writes the file.
  void editConfig(const std::function<void(ConfigDictionary&)>& edit);

  // The file's path; none while the folder cannot be had.
  std::optional<std::filesystem::path> fileURL() const;

 private:
  std::optional<std::filesystem::path> folderLocked() const;
  void load();
  void writeLocked();
  void setLocked(std::optional<std::string> value, StorageKey key);
  std::optional<std::string> getLocked(StorageKey key) const;
  bool setEncryptedLocked(std::string_view clear, StorageKey key);
  void log(orvanta::LoggerVerbosity verbosity, std::string message) const;

  Options options_;
  mutable std::mutex mutex_;
  ConfigDictionary config_;
};

}  // namespace tarsel
