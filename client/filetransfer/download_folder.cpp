#include "client/filetransfer/download_folder.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <vector>

#include <dirent.h>

#include "client/filetransfer/received_file_name.h"

namespace orvanta {
namespace {

// Closes a descriptor when it goes out of scope.
class Descriptor final {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

bool trustedFolder(const struct stat& info) {
  return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

int openFolder(const std::filesystem::path& path) {
  return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Copies `source` into a new hidden file of the folder; its name, or nothing with errno set.
std::optional<std::string> copyIn(int folder, const std::filesystem::path& source) {
  Descriptor in(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!in)
    return std::nullopt;
  std::random_device random;
  std::string name;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    name = ".receiving-" + std::to_string(random()) + std::to_string(random());
    fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST)
      return std::nullopt;
  }
  if (fd < 0)
    return std::nullopt;
  Descriptor out(fd);
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 || (n > 0 && !writeAll(out.get(), buffer.data(), static_cast<size_t>(n)))) {
      const int saved = errno;
      ::unlinkat(folder, name.c_str(), 0);
      errno = saved;
      return std::nullopt;
    }
    if (n == 0)
      break;
  }
  return name;
}

}  // namespace

std::optional<DownloadFolder> DownloadFolder::open(const std::filesystem::path& path, int* error) {
  auto fail = [error](int value) -> std::optional<DownloadFolder> {
    if (error)
      *error = value;
    return std::nullopt;
  };
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
    return fail(errno);
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0)
    return fail(errno);
  if (!trustedFolder(info))
    return fail(EPERM);
  return DownloadFolder(path);
}

std::optional<DownloadFolder> DownloadFolder::makePrivate(const std::filesystem::path& parent) {
  std::string pattern = (parent / "orvanta-received-XXXXXX").string();
  if (!::mkdtemp(pattern.data()))
    return std::nullopt;
  return DownloadFolder(pattern);
}

DownloadFolder::PlaceResult DownloadFolder::place(const std::filesystem::path& source,
                                                  const std::string& plainName,
                                                  const std::string& serverFileName,
                                                  const std::string& sessionID) const {
  PlaceResult result;
  Descriptor folder(openFolder(path_));
  if (!folder) {
    result.error = errno;
    return result;
  }
  struct stat info {};
  if (::fstat(folder.get(), &info) != 0 || !trustedFolder(info)) {
    result.error = EPERM;
    return result;
  }
  // Fast path: a rename within one file system. Across file systems the bytes are copied in first under a
  // hidden name, which is then renamed the same way.
  std::optional<std::string> copied;
  int fromFolder = AT_FDCWD;
  std::string from = source.string();
  std::string name;
  for (unsigned n = 0;; ++n) {
    name = ReceivedFileName::candidate(plainName, n);
    if (::renameat2(fromFolder, from.c_str(), folder.get(), name.c_str(), RENAME_NOREPLACE) == 0)
      break;
    if (errno == EEXIST && n < 100000)
      continue;
    if (errno == EXDEV && !copied) {
      copied = copyIn(folder.get(), source);
      if (!copied) {
        result.error = errno;
        return result;
      }
      fromFolder = folder.get();
      from = *copied;
      n = static_cast<unsigned>(-1);  // start again from the plain name
      continue;
    }
    result.error = errno;
    if (copied)
      ::unlinkat(folder.get(), copied->c_str(), 0);
    return result;
  }
  Placed placed{path_ / name, name};
  Descriptor file(::openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!file || ::fchmod(file.get(), 0600) != 0 ||
      ::fsetxattr(file.get(), kServerFileNameAttribute, serverFileName.data(), serverFileName.size(), 0) !=
          0 ||
      ::fsetxattr(file.get(), kSessionIDAttribute, sessionID.data(), sessionID.size(), 0) != 0) {
    result.error = errno;
    return result;
  }
  result.placed = std::move(placed);
  return result;
}

std::optional<std::string> DownloadFolder::readAttribute(const std::filesystem::path& file,
                                                         const char* name) {
  Descriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (!fd)
    return std::nullopt;
  const ssize_t size = ::fgetxattr(fd.get(), name, nullptr, 0);
  if (size < 0)
    return std::nullopt;
  std::string value(static_cast<size_t>(size), '\0');
  const ssize_t read = ::fgetxattr(fd.get(), name, value.data(), value.size());
  if (read < 0)
    return std::nullopt;
  value.resize(static_cast<size_t>(read));
  // The text ends at its first zero byte.
  if (auto zero = value.find('\0'); zero != std::string::npos)
    value.resize(zero);
  return value;
}

std::optional<std::filesystem::path> DownloadFolder::find(const std::string& serverFileName,
                                                          const std::string& sessionID) const {
  Descriptor folder(openFolder(path_));
  if (!folder)
    return std::nullopt;
  const int listing = ::dup(folder.get());
  if (listing < 0)
    return std::nullopt;
  DIR* dir = ::fdopendir(listing);
  if (!dir) {
    ::close(listing);
    return std::nullopt;
  }
  std::optional<std::filesystem::path> found;
  const uid_t me = ::geteuid();
  while (dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..")
      continue;
    struct stat info {};
    if (::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
      continue;
    if (!S_ISREG(info.st_mode) || info.st_uid != me)
      continue;
    const auto path = path_ / name;
    auto session = readAttribute(path, kSessionIDAttribute);
    if (!session || *session != sessionID)
      continue;
    auto server = readAttribute(path, kServerFileNameAttribute);
    if (server && *server == serverFileName) {
      found = path;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace orvanta
