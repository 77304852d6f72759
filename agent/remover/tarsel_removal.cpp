#include "agent/remover/tarsel_removal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <iterator>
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

std::optional<std::vector<std::filesystem::path>> parseInstalledFiles(std::string_view text) {
  std::vector<std::filesystem::path> entries;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string_view::npos)
      end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty())
      continue;
    if (line.front() == '/' || line.back() == '/' || line.find('\0') != std::string_view::npos ||
        line.find('\r') != std::string_view::npos)
      return std::nullopt;
    std::size_t part = 0;
    while (part <= line.size()) {
      auto slash = line.find('/', part);
      if (slash == std::string_view::npos)
        slash = line.size();
      const auto name = line.substr(part, slash - part);
      if (name.empty() || name == "." || name == "..")
        return std::nullopt;
      part = slash + 1;
    }
    entries.emplace_back(std::string(line));
  }
  return entries;
}

std::optional<std::filesystem::path> installPrefixOf(const std::filesystem::path& program) {
  if (!program.is_absolute() || program.lexically_normal() != program)
    return std::nullopt;
  const auto folder = program.parent_path();
  if (folder.filename() != "orvanta" || folder.parent_path().filename() != "libexec")
    return std::nullopt;
  return folder.parent_path().parent_path();
}

namespace {

// The whole of the regular file `name` in the folder open as `folderFd`, read without following a link; only
// when it belongs to root or to us and nobody else may write it.
std::optional<std::string> readTrustedFile(int folderFd, const std::string& name, std::string* error) {
  errno = 0;
  Fd file(::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.fd < 0) {
    fail(error, "cannot open " + name);
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      (info.st_uid != 0 && info.st_uid != ::geteuid()) || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    errno = 0;
    fail(error, name + " is no regular file of root or ours, or others may change it");
    return std::nullopt;
  }
  std::string text;
  std::array<char, 8192> buffer{};
  while (true) {
    const auto got = ::read(file.fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0) {
      fail(error, "cannot read " + name);
      return std::nullopt;
    }
    if (got == 0)
      break;
    text.append(buffer.data(), static_cast<std::size_t>(got));
  }
  return text;
}

// Whether the folder `relative` below the prefix is one of the product's own (a part named "orvanta").
bool productFolder(const std::filesystem::path& relative) {
  for (const auto& part : relative)
    if (part == "orvanta")
      return true;
  return false;
}

}  // namespace

std::optional<std::vector<std::filesystem::path>> readInstalledFiles(const std::filesystem::path& prefix,
                                                                     std::string* error) {
  errno = 0;
  const std::filesystem::path list(kInstalledFilesList);
  Fd folder(openFolderNoFollow(prefix / list.parent_path()));
  if (folder.fd < 0) {
    fail(error, "cannot open the folder of " + (prefix / list).string());
    return std::nullopt;
  }
  auto text = readTrustedFile(folder.fd, list.filename().string(), error);
  if (!text)
    return std::nullopt;
  auto entries = parseInstalledFiles(*text);
  if (!entries) {
    errno = 0;
    fail(error, (prefix / list).string() + " names a path outside the install prefix");
  }
  return entries;
}

bool removeInstalledFiles(const std::filesystem::path& prefix,
                          const std::vector<std::filesystem::path>& entries,
                          std::string* error) {
  errno = 0;
  if (!prefix.is_absolute() || prefix.lexically_normal() != prefix) {
    fail(error, "refused the install prefix " + prefix.string());
    return false;
  }
  bool ok = true;
  std::vector<std::filesystem::path> folders;
  for (const auto& entry : entries) {
    Fd folder(openFolderNoFollow(prefix / entry.parent_path()));
    if (folder.fd < 0) {
      if (errno == ENOENT)
        continue;
      fail(error, "cannot open the folder of " + entry.string());
      ok = false;
      continue;
    }
    const std::string name = entry.filename().string();
    struct stat info {};
    if (::fstatat(folder.fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT)
        continue;
      fail(error, "cannot inspect " + entry.string());
      ok = false;
      continue;
    }
    if (S_ISDIR(info.st_mode)) {
      errno = 0;
      fail(error, "refused to remove the folder " + entry.string());
      ok = false;
      continue;
    }
    if (::unlinkat(folder.fd, name.c_str(), 0) != 0 && errno != ENOENT) {
      fail(error, "cannot remove " + entry.string());
      ok = false;
      continue;
    }
    for (auto parent = entry.parent_path(); !parent.empty(); parent = parent.parent_path())
      if (productFolder(parent))
        folders.push_back(parent);
  }
  // Deepest first, so a folder is empty once its subfolders are gone; a folder with anything else in it stays.
  std::sort(folders.begin(), folders.end(), [](const auto& a, const auto& b) {
    return std::distance(a.begin(), a.end()) > std::distance(b.begin(), b.end());
  });
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  for (const auto& relative : folders) {
    Fd parent(openFolderNoFollow(prefix / relative.parent_path()));
    if (parent.fd >= 0)
      ::unlinkat(parent.fd, relative.filename().c_str(), AT_REMOVEDIR);
  }
  return ok;
}

std::optional<std::filesystem::path> packageRootOf(const std::filesystem::path& program,
                                                   std::string_view package) {
  if (!program.is_absolute() || program.lexically_normal() != program)
    return std::nullopt;
  const std::string listName = std::string(package) + ".list";
  for (auto root = program.parent_path();; root = root.parent_path()) {
    Fd info(openFolderNoFollow(root / "var" / "lib" / "dpkg" / "info"));
    if (info.fd >= 0) {
      if (auto text = readTrustedFile(info.fd, listName, nullptr)) {
        const std::string listed = "/" + program.lexically_relative(root).string();
        std::size_t start = 0;
        while (start <= text->size()) {
          auto end = text->find('\n', start);
          if (end == std::string::npos)
            end = text->size();
          if (std::string_view(*text).substr(start, end - start) == listed)
            return root;
          start = end + 1;
        }
      }
    }
    if (root == root.root_path())
      return std::nullopt;
  }
}

std::vector<std::string> packageRemovalCommand(const std::filesystem::path& root, std::string_view package) {
  if (root == root.root_path())
    return {"/usr/bin/dpkg", "--remove", std::string(package)};
  // A package database in another root runs the package's scripts here, with DPKG_ROOT naming that root.
  return {"/usr/bin/dpkg", "--root=" + root.string(), "--force-script-chrootless", "--remove",
          std::string(package)};
}

}  // namespace tarsel
