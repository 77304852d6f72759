#include "client/framework/storage/storage_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/file_io.h"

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
  if (int error = file_io::readToEnd(fd, result.bytes); error != 0) {
    result.status = Status::failed;
    result.detail = systemError(error);
    result.bytes.clear();
    ::close(fd);
    return result;
  }
  ::close(fd);
  result.status = Status::ok;
  return result;
}

StorageFile::WriteResult StorageFile::write(std::string_view bytes) const {
  if (auto reason = refusalReason(); !reason.empty())
    return {Status::refused, std::move(reason)};

  auto written = file_io::writeAtomically(path_, (path_.parent_path() / ("." + name() + ".XXXXXX")).string(),
                                          bytes, beforeRename_);
  switch (written.outcome) {
    case file_io::AtomicWriteResult::Outcome::written:
      return {Status::ok, {}};
    case file_io::AtomicWriteResult::Outcome::abandoned:
      return {Status::failed, "write abandoned before rename"};
    case file_io::AtomicWriteResult::Outcome::notCreated:
    case file_io::AtomicWriteResult::Outcome::failed:
      break;
  }
  return {Status::failed, systemError(written.error)};
}

StorageFile::WriteResult StorageFile::keepAsCorrupt() const {
  auto kept = path_;
  kept += ".corrupt";
  if (::rename(path_.c_str(), kept.c_str()) != 0)
    return {Status::failed, systemError(errno)};
  file_io::syncDirectory(path_.parent_path());
  return {Status::ok, {}};
}

}  // namespace orvanta
