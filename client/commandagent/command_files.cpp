#include "client/commandagent/command_files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <random>

#include "client/commandagent/wire/job_id.h"

namespace orvanta::command_files {

namespace {

std::string systemError() {
  return std::strerror(errno);
}

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

std::filesystem::path baseFolder() {
  for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] == '/')
      return value;
  }
  return "/tmp";
}

std::optional<std::filesystem::path> makePrivateFolder(std::string_view prefix, std::string& error) {
  std::string pattern = (baseFolder() / (std::string(prefix) + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    error = systemError();
    return std::nullopt;
  }
  return std::filesystem::path(pattern);
}

bool writeAtomically(const std::filesystem::path& path,
                     std::string_view data,
                     mode_t mode,
                     std::string& error) {
  std::string temporary = path.string() + ".tmp-" + newUpperCaseUUID();
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = systemError();
    return false;
  }
  bool ok = writeAll(fd, data) && ::fchmod(fd, mode) == 0;
  if (!ok)
    error = systemError();
  if (::close(fd) != 0 && ok) {
    error = systemError();
    ok = false;
  }
  if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
    error = systemError();
    ok = false;
  }
  if (!ok)
    ::unlink(temporary.c_str());
  return ok;
}

bool createEmpty(const std::filesystem::path& path, std::string& error) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = systemError();
    return false;
  }
  ::close(fd);
  return true;
}

int openForWriting(const std::filesystem::path& path, std::string& error) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0)
    error = systemError();
  return fd;
}

int openForReading(const std::filesystem::path& path) {
  return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

bool exists(const std::filesystem::path& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

std::optional<std::string> readSmallFile(const std::filesystem::path& path, std::size_t limit) {
  int fd = openForReading(path);
  if (fd < 0)
    return std::nullopt;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string text;
  char buffer[4096];
  while (text.size() < limit) {
    ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit - text.size()));
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0)
      break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

std::optional<std::int64_t> parseDecimal(std::string_view text) {
  auto isBlank = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  };
  while (!text.empty() && isBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back()))
    text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9')
      return std::nullopt;
  }
  std::int64_t value = 0;
  auto [end, result] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return value;
}

std::optional<std::int32_t> readPIDFile(const std::filesystem::path& path) {
  auto value = readInt64File(path);
  if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
      *value > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(*value);
}

std::optional<std::int64_t> readInt64File(const std::filesystem::path& path) {
  auto text = readSmallFile(path);
  if (!text)
    return std::nullopt;
  return parseDecimal(*text);
}

void removeFolder(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

std::string newUpperCaseUUID() {
  return ai_agent_payload::newUpperCaseUUID();
}

}  // namespace orvanta::command_files
