#include "base/path_utilities.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/log/log.h"

namespace orvanta {
namespace {

namespace fs = std::filesystem;

void fault(const std::string& text, platform::LogLevel level = platform::LogLevel::error) {
  platform::log(level, PathUtilities::kLogComponent, text);
}

// Takes group and other access away from a folder of ours, without following a link put in its place.
bool makePrivate(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    return false;
  bool made = ::fchmod(fd, 0700) == 0;
  ::close(fd);
  return made;
}

// Why an existing entry at `path` must not be used as one of our folders, or nothing when it may.
std::optional<std::string> distrustReason(const fs::path& path, bool requireDirectory) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0)
    return std::string(std::strerror(errno));
  if (S_ISLNK(status.st_mode))
    return std::string("is a symbolic link");
  if (!S_ISDIR(status.st_mode))
    return requireDirectory ? std::optional<std::string>("is not a directory") : std::nullopt;
  // Anyone who may write the folder may swap the files in it: a folder of ours is made private again, one of
  // another user (root included) is passed over.
  if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    if (status.st_uid != ::geteuid())
      return std::string("is writable by other users");
    if (!makePrivate(path))
      return std::string("is writable by other users and cannot be made private");
    fault("Made dir " + path.string() + " private: it was writable by other users",
          platform::LogLevel::warning);
  }
  if (::access(path.c_str(), W_OK | X_OK) != 0)
    return std::string("is not writable");
  return std::nullopt;
}

// Makes the folder and any missing parents, each new one 0700. Gives the error text on failure.
std::optional<std::string> createPrivateDirectories(const fs::path& folder) {
  fs::path current;
  for (const fs::path& part : folder) {
    current /= part;
    if (::mkdir(current.c_str(), 0700) == 0) {
      // The umask could only have narrowed it, but be explicit.
      if (::chmod(current.c_str(), 0700) != 0)
        return std::string(std::strerror(errno));
      continue;
    }
    if (errno != EEXIST)
      return std::string(std::strerror(errno));
  }
  struct stat status {};
  if (::lstat(folder.c_str(), &status) != 0)
    return std::string(std::strerror(errno));
  return std::nullopt;
}

bool pathExists(const fs::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

// Makes sure a usable support folder is at `folder`. Gives the error description when it is not.
std::optional<std::string> ensureDirectory(const fs::path& folder) {
  if (!pathExists(folder)) {
    if (auto error = createPrivateDirectories(folder)) {
      fault("Could not create dir " + folder.string() + ": (" + *error + ")");
      return error;
    }
  }
  if (auto reason = distrustReason(folder, true)) {
    fault("Could not create dir " + folder.string() + ": (" + *reason + ")");
    return reason;
  }
  return std::nullopt;
}

const std::optional<fs::path>& baseDirectory() {
  static const std::optional<fs::path> base =
      PathUtilities::chooseBaseDirectory(PathUtilities::candidateBaseDirectories());
  return base;
}

bool isPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace

std::vector<fs::path> PathUtilities::candidateBaseDirectories() {
  const char* override = std::getenv("ORVANTA_SHARED_BASE");
  if (override != nullptr && *override != '\0')
    return {fs::path(override)};

  std::vector<fs::path> candidates{"/var/lib/orvanta"};
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  // Relative values are not valid for these variables and are ignored.
  if (cache != nullptr && cache[0] == '/')
    candidates.emplace_back(cache);
  else if (home != nullptr && home[0] == '/')
    candidates.push_back(fs::path(home) / ".cache");
  candidates.emplace_back("/var/tmp");
  return candidates;
}

std::optional<fs::path> PathUtilities::chooseBaseDirectory(const std::vector<fs::path>& candidates) {
  for (const fs::path& candidate : candidates) {
    if (candidate.empty())
      continue;
    if (!ensureDirectory(candidate / kSupportFolderName))
      return candidate;
  }
  return std::nullopt;
}

std::optional<fs::path> PathUtilities::sharedSupportDirectory() {
  const auto& base = baseDirectory();
  if (!base) {
    fault("Failed to get the orvantasupport shared directory.");
    return std::nullopt;
  }
  fs::path folder = *base / kSupportFolderName;
  if (auto error = ensureDirectory(folder)) {
    fault("Could not create dir " + folder.string() + ": " + *error);
    return std::nullopt;
  }
  return folder;
}

std::optional<fs::path> PathUtilities::sharedSubdirectory(std::string_view name) {
  const auto& base = baseDirectory();
  if (!base) {
    fault("Failed to access shared Orvanta support directory.");
    return std::nullopt;
  }
  // Names may come from a session's data: only a single plain component may reach the file system.
  if (!isPlainName(name)) {
    fault("Failed to create shared directory at " + (*base / std::string(name)).string());
    return std::nullopt;
  }
  fs::path folder = *base / std::string(name);
  if (pathExists(folder)) {
    if (distrustReason(folder, false)) {
      fault("Failed to create shared directory at " + folder.string());
      return std::nullopt;
    }
    return folder;
  }
  if (createPrivateDirectories(folder)) {
    fault("Failed to create shared directory at " + folder.string());
    return std::nullopt;
  }
  return folder;
}

}  // namespace orvanta
