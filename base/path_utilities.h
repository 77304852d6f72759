#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

// Finds the folder where the client keeps files that are not tied to one user account (storage files, log
// files, branding cache, session hand-over, downloads). A base directory is chosen once per process from a
// list of candidates: the first one where the support folder "OrvantaSupport" exists or can be made, and can
// be trusted.
//
// Candidates, in order: /var/lib/orvanta, $XDG_CACHE_HOME (default ~/.cache), /var/tmp. The environment
// variable ORVANTA_SHARED_BASE replaces the list with one base (tests). Folders made here are 0700. An
// existing support folder of ours that group or others may write is made 0700 again. One that is a symbolic
// link, not a directory, not writable by us, or writable by group or others while owned by another user (root
// included) is passed over like a candidate where it could not be made.
//
// Problems are reported as errors of component "Support" through the platform log sink (the logging facade
// also writes them to the system log, subsystem "com.orvanta.OrvantaSupport") and give nothing; callers
// decide what to do without the folder. Safe from any thread.
class PathUtilities final {
 public:
  PathUtilities() = delete;

  static constexpr std::string_view kSupportFolderName = "OrvantaSupport";
  static constexpr std::string_view kLogComponent = "Support";

  // Base + "OrvantaSupport", made again when it went missing since start-up.
  static std::optional<std::filesystem::path> sharedSupportDirectory();
  // Base + name: beside the support folder, not inside it. `name` must be one plain path component. Something
  // that already exists there (a file too) is given as it is, unless it is a link or an untrusted folder.
  static std::optional<std::filesystem::path> sharedSubdirectory(std::string_view name);

  static std::vector<std::filesystem::path> candidateBaseDirectories();
  // The first candidate whose support folder is usable, or none. The process's base is this over the list
  // above.
  static std::optional<std::filesystem::path> chooseBaseDirectory(
      const std::vector<std::filesystem::path>& candidates);
};

}  // namespace orvanta
