#include "client/control/application/previous_installations.h"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include "base/path_utilities.h"
#include "client/config/command_line_arguments.h"
#include "client/control/reboot/child_process.h"
#include "client/framework/system/build_info.h"

namespace orvanta {

namespace fs = std::filesystem;

namespace {

bool isClientExecutable(const fs::directory_entry& entry) {
  std::error_code error;
  const auto status = entry.symlink_status(error);
  if (error || !fs::is_regular_file(status))
    return false;
  const auto name = entry.path().filename().string();
  if (name != PreviousInstallations::kClientName && name != PreviousInstallations::kSupportName)
    return false;
  const auto exec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  return (status.permissions() & exec) != fs::perms::none;
}

bool isSameFile(const fs::path& a, const fs::path& b) {
  if (b.empty())
    return false;
  std::error_code error;
  const bool same = fs::equivalent(a, b, error);
  return !error && same;
}

}  // namespace

PreviousInstallations::Search PreviousInstallations::standard() {
  Search search;
  if (!BuildInfo::main().programFolder.empty())
    search.folders.emplace_back(BuildInfo::main().programFolder);
  if (auto support = PathUtilities::sharedSupportDirectory())
    search.folders.push_back(*support);
  search.runningExecutable = CommandLineArguments::shared().executablePath();
  return search;
}

std::vector<std::string> PreviousInstallations::find(const Search& search) {
  std::vector<std::string> found;
  for (const auto& folder : search.folders) {
    if (folder.empty())
      continue;
    std::error_code error;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    if (error)
      continue;
    for (const fs::recursive_directory_iterator end; it != end; it.increment(error)) {
      if (error)
        break;
      if (it.depth() >= kMaxDepth)
        it.disable_recursion_pending();
      if (!isClientExecutable(*it) || isSameFile(it->path(), search.runningExecutable))
        continue;
      found.push_back(it->path().lexically_normal().string());
    }
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

std::optional<std::string> PreviousInstallations::remove(const std::vector<std::string>& paths) {
  if (paths.empty())
    return std::nullopt;
  std::vector<std::string> arguments{"pkexec", "rm", "-rf", "--"};
  arguments.insert(arguments.end(), paths.begin(), paths.end());
  const auto result = ChildProcess::run(arguments);
  if (!result.started)
    return "Could not start pkexec to remove the other copies of the application.";
  if (result.exitStatus != 0) {
    std::string message = "Removing the other copies of the application failed (status " +
                          std::to_string(result.exitStatus) + ")";
    if (!result.output.empty())
      message += ": " + result.output;
    return message;
  }
  return std::nullopt;
}

}  // namespace orvanta
