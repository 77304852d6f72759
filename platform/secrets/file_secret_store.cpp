#include "platform/secrets/file_secret_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/file_io.h"

namespace platform::secrets {

namespace {

// Far above any key we keep.
constexpr std::size_t kLargestSecret = 1 << 16;

}  // namespace

FileSecretStore::FileSecretStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

bool FileSecretStore::isValidName(std::string_view name) {
  if (name.empty() || name.size() > 200 || name.front() == '.')
    return false;
  for (char c : name) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                         c == '.' || c == '-' || c == '_';
    if (!allowed)
      return false;
  }
  return true;
}

std::optional<std::filesystem::path> FileSecretStore::folderLocked() {
  struct stat info {};
  if (::lstat(folder_.c_str(), &info) != 0) {
    if (errno != ENOENT || ::mkdir(folder_.c_str(), 0700) != 0 || ::lstat(folder_.c_str(), &info) != 0)
      return std::nullopt;
  }
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
    return std::nullopt;
  if ((info.st_mode & 077) != 0 && ::chmod(folder_.c_str(), 0700) != 0)
    return std::nullopt;
  return folder_;
}

bool FileSecretStore::store(std::string_view name, std::string_view secret) {
  if (!isValidName(name))
    return false;
  std::lock_guard lock(mutex_);
  auto folder = folderLocked();
  if (!folder)
    return false;
  const std::filesystem::path file = *folder / std::string(name);
  auto result = orvanta::file_io::writeAtomically(file, (*folder / ".secret.XXXXXX").string(), secret);
  return result.outcome == orvanta::file_io::AtomicWriteResult::Outcome::written;
}

std::optional<std::string> FileSecretStore::load(std::string_view name) {
  if (!isValidName(name))
    return std::nullopt;
  std::lock_guard lock(mutex_);
  auto folder = folderLocked();
  if (!folder)
    return std::nullopt;
  const std::filesystem::path file = *folder / std::string(name);
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    return std::nullopt;
  struct stat info {};
  std::string secret;
  bool trusted = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
                 (info.st_mode & 077) == 0;
  if (trusted)
    trusted = orvanta::file_io::readToEnd(fd, secret, kLargestSecret) == 0;
  ::close(fd);
  if (!trusted)
    return std::nullopt;
  return secret;
}

bool FileSecretStore::remove(std::string_view name) {
  if (!isValidName(name))
    return false;
  std::lock_guard lock(mutex_);
  auto folder = folderLocked();
  if (!folder)
    return false;
  const std::filesystem::path file = *folder / std::string(name);
  return ::unlink(file.c_str()) == 0 || errno == ENOENT;
}

}  // namespace platform::secrets
