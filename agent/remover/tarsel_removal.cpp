#include "agent/remover/tarsel_removal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace tarsel {
namespace {

void fail(std::string* error, const std::string& text) {
  if (error)
    *error = text + (errno ? std::string(": ") + std::strerror(errno) : std::string());
}

// A descriptor closed when it goes.
struct Fd {
  int fd = -1;
  explicit Fd(int value) : fd(value) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0)
      ::close(fd);
  }
};

// Opens the folder `path` (absolute) one part at a time without following a link. -1 with errno ENOENT when
// a part is missing, ELOOP or ENOTDIR when a part is a link or no folder.
int openFolderNoFollow(const std::filesystem::path& path) {
  int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (const auto& part : path.relative_path()) {
    if (fd < 0)
      return -1;
    const int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int saved = errno;
    ::close(fd);
    errno = saved;
    fd = next;
  }
  return fd;
}

// Empties the folder open as `fd` (which this takes over).
bool emptyFolder(int fd, std::string* error) {
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    fail(error, "cannot read a folder");
    return false;
  }
  std::vector<std::string> names;
  while (auto* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..")
      names.push_back(name);
  }
  bool ok = true;
  const int dirFd = ::dirfd(dir);
  for (const auto& name : names) {
    struct stat info {};
    if (::fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT)
        continue;
      fail(error, "cannot inspect " + name);
      ok = false;
      continue;
    }
    if (S_ISDIR(info.st_mode)) {
      const int child = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child < 0 || !emptyFolder(child, error)) {
        if (child < 0)
          fail(error, "cannot open " + name);
        ok = false;
        continue;
      }
      if (::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0) {
        fail(error, "cannot remove " + name);
        ok = false;
      }
    } else if (::unlinkat(dirFd, name.c_str(), 0) != 0 && errno != ENOENT) {
      fail(error, "cannot remove " + name);
      ok = false;
    }
  }
  ::closedir(dir);
  return ok;
}

}  // namespace

bool removableFolder(const std::filesystem::path& path) {
  if (!path.is_absolute() || path.lexically_normal() != path || path.filename().empty())
    return false;
  int depth = 0;
  for (const auto& part : path.relative_path()) {
    if (part == "." || part == "..")
      return false;
    ++depth;
  }
  if (depth < 2)
    return false;
  static const std::array<const char*, 16> kSystem = {
      "/usr/bin",         "/usr/sbin",      "/usr/lib",       "/usr/lib64",
      "/usr/libexec",     "/usr/share",     "/usr/local",     "/usr/include",
      "/var/lib",         "/var/log",       "/var/tmp",       "/etc/systemd",
      "/usr/lib/systemd", "/usr/local/bin", "/usr/local/lib", "/usr/local/share"};
  for (const char* system : kSystem)
    if (path == system)
      return false;
  return true;
}

bool removeTree(const std::filesystem::path& path, std::string* error) {
  errno = 0;
  if (!removableFolder(path)) {
    fail(error, "refused to remove " + path.string());
    return false;
  }
  Fd parent(openFolderNoFollow(path.parent_path()));
  if (parent.fd < 0) {
    if (errno == ENOENT)
      return true;
    fail(error, "cannot open the folder above " + path.string());
    return false;
  }
  const std::string name = path.filename().string();
  const int fd = ::openat(parent.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT)
      return true;
    fail(error, "cannot open " + path.string());
    return false;
  }
  if (!emptyFolder(fd, error))
    return false;
  if (::unlinkat(parent.fd, name.c_str(), AT_REMOVEDIR) != 0) {
    fail(error, "cannot remove " + path.string());
    return false;
  }
  return true;
}

bool removeMatching(const std::filesystem::path& folder,
                    std::string_view prefix,
                    std::string_view suffix,
                    std::string* error) {
  errno = 0;
  if (!folder.is_absolute()) {
    fail(error, "refused a relative folder");
    return false;
  }
  const int fd = openFolderNoFollow(folder);
  if (fd < 0) {
    if (errno == ENOENT)
      return true;
    fail(error, "cannot open " + folder.string());
    return false;
  }
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    fail(error, "cannot read " + folder.string());
    return false;
  }
  std::vector<std::string> names;
  while (auto* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.size() >= prefix.size() + suffix.size() && name.substr(0, prefix.size()) == prefix &&
        name.substr(name.size() - suffix.size()) == suffix)
      names.emplace_back(name);
  }
  bool ok = true;
  for (const auto& name : names) {
    struct stat info {};
    if (::fstatat(::dirfd(dir), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(info.st_mode))
      continue;  // gone meanwhile, or a folder that only looks like a unit file
    if (::unlinkat(::dirfd(dir), name.c_str(), 0) != 0 && errno != ENOENT) {
      fail(error, "cannot remove " + name);
      ok = false;
    }
  }
  ::closedir(dir);
  return ok;
}

}  // namespace tarsel
