#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform::crash {

// The folder where reports wait for their upload: private to the user (0700, owned by us, not a link), each
// file 0600. Two kinds of file:
//   "event-*.json"  a captured error, already the JSON event that is uploaded
//   "crash-*.crash" written by the fatal-signal handler: one JSON line with the signal and the tags, then one
//                   backtrace frame per line
class CrashSpool final {
 public:
  // At most this many files wait; new captured errors are dropped beyond it, so an error storm without a
  // reachable service cannot fill the disk.
  static constexpr std::size_t kMaximumFiles = 100;

  // $XDG_CACHE_HOME (or ~/.cache) /orvanta/crash-spool
  static std::filesystem::path defaultFolder();

  explicit CrashSpool(std::filesystem::path folder);

  const std::filesystem::path& folder() const { return folder_; }

  // Makes the folder (0700) when missing; false, with a logged error, when it is missing and cannot be made,
  // is a link or not a folder, or belongs to someone else.
  bool prepare() const;

  // Writes one captured-error event atomically. False when the folder is not usable or full.
  bool writeEvent(const nlohmann::json& event) const;

  // The spooled files, oldest name first.
  std::vector<std::filesystem::path> files() const;

  // The crash file this process writes when it dies of a signal.
  std::filesystem::path crashFilePath(int pid) const;

 private:
  std::filesystem::path folder_;
};

// Turns a spooled file's contents into the event to upload; nothing when they are not a report (logged by the
// caller). `fileName` tells the kind; `environment` goes into crash events, which are written without one.
std::optional<nlohmann::json> decodeSpooledReport(std::string_view fileName,
                                                  std::string_view contents,
                                                  std::string_view environment);

}  // namespace platform::crash
