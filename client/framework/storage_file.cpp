#include "client/framework/storage_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvanta {

namespace {

std::string systemError(int error) {
  return std::strerror(error);
}

std::string reasonFor(const struct stat& info) {
  if (S_ISLNK(info.st_mode))
    return "it is a symbolic link";
  if (!S_ISREG(info.st_mode))
    return "it is not a regular file";
  if (info.st_uid != geteuid())
    return "it is owned by another user";
  return {};
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

void syncDirectory(const std::filesystem::path& directory) {
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

StorageFile::StorageFile(std::filesystem::path path, BeforeRename beforeRename)
    : path_(std::move(path)), beforeRename_(std::move(beforeRename)) {}

std::string StorageFile::refusalReason() const {
  struct stat info {};
  if (::lstat(path_.c_str(), &info) != 0)
    return {};
  return reasonFor(info);
}

StorageFile::ReadResult StorageFile::read() const {
  ReadResult result;
  // O_NOFOLLOW refuses a link at the last component; O_NONBLOCK keeps a FIFO put there from blocking the
  // open.
  int fd = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    int error = errno;
    if (error == ENOENT) {
      result.status = Status::missing;
    } else if (error == ELOOP) {
      result.status = Status::refused;
      result.detail = "it is a symbolic link";
    } else {
      result.status = Status::failed;
      result.detail = systemError(error);
    }
    return result;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    result.status = Status::failed;
    result.detail = systemError(errno);
    ::close(fd);
    return result;
  }
  if (auto reason = reasonFor(info); !reason.empty()) {
    result.status = Status::refused;
    result.detail = std::move(reason);
    ::close(fd);
    return result;
  }
  char buffer[16384];
  for (;;) {
    ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR)
        continue;
      result.status = Status::failed;
      result.detail = systemError(errno);
      result.bytes.clear();
      ::close(fd);
      return result;
    }
    if (count == 0)
      break;
    result.bytes.append(buffer, static_cast<size_t>(count));
  }
  ::close(fd);
  result.status = Status::ok;
  return result;
}

StorageFile::WriteResult StorageFile::write(std::string_view bytes) const {
  if (auto reason = refusalReason(); !reason.empty())
    return {Status::refused, std::move(reason)};

  std::string pattern = (path_.parent_path() / ("." + name() + ".XXXXXX")).string();
  // mkstemp creates the file exclusively (never through an existing name) with mode 0600.
  int fd = ::mkstemp(pattern.data());
  if (fd < 0)
    return {Status::failed, systemError(errno)};
  std::filesystem::path temporary(pattern);
  auto fail = [&](int error) -> WriteResult {
    ::close(fd);
    ::unlink(temporary.c_str());
    return {Status::failed, systemError(error)};
  };
  if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0)
    return fail(errno);
  if (!writeAll(fd, bytes))
    return fail(errno);
  if (::fsync(fd) != 0)
    return fail(errno);
  if (::close(fd) != 0) {
    int error = errno;
    ::unlink(temporary.c_str());
    return {Status::failed, systemError(error)};
  }
  if (beforeRename_ && !beforeRename_(temporary))
    return {Status::failed, "write abandoned before rename"};
  // rename replaces the name itself: a link put there in the meantime is replaced, not followed.
  if (::rename(temporary.c_str(), path_.c_str()) != 0) {
    int error = errno;
    ::unlink(temporary.c_str());
    return {Status::failed, systemError(error)};
  }
  syncDirectory(path_.parent_path());
  return {Status::ok, {}};
}

StorageFile::WriteResult StorageFile::keepAsCorrupt() const {
  auto kept = path_;
  kept += ".corrupt";
  if (::rename(path_.c_str(), kept.c_str()) != 0)
    return {Status::failed, systemError(errno)};
  syncDirectory(path_.parent_path());
  return {Status::ok, {}};
}

}  // namespace orvanta
