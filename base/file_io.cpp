#include "base/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace orvanta::file_io {

int readToEnd(int fd, std::string& out, std::size_t limit) {
  char buffer[16384];
  for (;;) {
    ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR)
        continue;
      return errno;
    }
    if (count == 0 || out.size() + static_cast<std::size_t>(count) > limit)
      return 0;
    out.append(buffer, static_cast<std::size_t>(count));
  }
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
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

AtomicWriteResult writeAtomically(const std::filesystem::path& target,
                                  std::string temporaryPattern,
                                  std::string_view bytes,
                                  const std::function<bool(const std::filesystem::path&)>& beforeRename) {
  using Outcome = AtomicWriteResult::Outcome;
  // mkstemp creates the file exclusively (never through an existing name) with mode 0600.
  int fd = ::mkstemp(temporaryPattern.data());
  if (fd < 0)
    return {Outcome::notCreated, errno};
  const std::filesystem::path temporary(temporaryPattern);
  auto fail = [&](int error) -> AtomicWriteResult {
    ::close(fd);
    ::unlink(temporary.c_str());
    return {Outcome::failed, error};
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
    return {Outcome::failed, error};
  }
  if (beforeRename && !beforeRename(temporary))
    return {Outcome::abandoned, 0};
  // rename replaces the name itself: a link put there in the meantime is replaced, not followed.
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    int error = errno;
    ::unlink(temporary.c_str());
    return {Outcome::failed, error};
  }
  syncDirectory(target.parent_path());
  return {Outcome::written, 0};
}

}  // namespace orvanta::file_io
