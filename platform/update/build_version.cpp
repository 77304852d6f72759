#include "platform/update/build_version.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

#include "platform/update/version_comparator.h"

namespace platform::update {

namespace {

constexpr std::size_t kMaximumSize = 64;

bool isVersionCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-' || c == '+';
}

}  // namespace

std::optional<std::string> readBuildVersion(const std::filesystem::path& tree) {
  const auto file = tree / kBuildVersionFileName;
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    return std::nullopt;
  struct stat info {};
  char buffer[kMaximumSize + 1];
  ssize_t size = -1;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= static_cast<off_t>(kMaximumSize))
    size = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  if (size <= 0 || size > static_cast<ssize_t>(kMaximumSize))
    return std::nullopt;
  std::string_view text(buffer, static_cast<std::size_t>(size));
  if (const auto end = text.find('\n'); end != std::string_view::npos)
    text = text.substr(0, end);
  if (text.empty())
    return std::nullopt;
  for (char c : text) {
    if (!isVersionCharacter(c))
      return std::nullopt;
  }
  return std::string(text);
}

std::optional<std::string> refuseNotNewerBuild(const std::filesystem::path& tree,
                                               std::string_view runningBuild) {
  const auto version = readBuildVersion(tree);
  if (!version)
    return "the update does not name its own build version";
  if (compareVersions(*version, runningBuild) <= 0)
    return "the update's own build " + *version + " is not newer than the running build " +
           std::string(runningBuild);
  return std::nullopt;
}

}  // namespace platform::update
