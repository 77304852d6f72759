#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

// Other installed copies of the client, which would keep a screen-recording permission from reaching the
// running one: where they are looked for, how they are recognised, and their removal with administrator
// rights.
struct PreviousInstallations final {
  // The executable names of the client's editions.
  static constexpr std::string_view kClientName = "Orvanta";
  static constexpr std::string_view kSupportName = "OrvantaSupport";
  // How deep below each folder the search goes; links to folders are not followed.
  static constexpr int kMaxDepth = 4;

  struct Search {
    // The install folders; empty entries and folders that do not exist are skipped.
    std::vector<std::filesystem::path> folders;
    // Never offered: the copy this process runs from.
    std::filesystem::path runningExecutable;
  };

  // The program folder of the build and the shared support folder, with this process's executable.
  static Search standard();

  // Every regular, executable file named "Orvanta" or "OrvantaSupport" under the folders, except the running
  // executable (compared as the same file, not as the same text), sorted, each once.
  static std::vector<std::string> find(const Search& search);

  // Removes every path in one run of `pkexec rm -rf -- <paths...>` (an argument vector, no shell). An error
  // text when the run could not start or failed; nothing on success or for an empty list.
  static std::optional<std::string> remove(const std::vector<std::string>& paths);
};

}  // namespace orvanta
