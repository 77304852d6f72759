#include "tests/fuzz/fuzz_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include "client/logging/logging.h"

namespace orvanta::fuzz {

namespace {

std::filesystem::path makeFolder() {
  if (const char* given = std::getenv("ORVANTA_FUZZ_FOLDER"); given != nullptr && given[0] == '/')
    return given;
  std::error_code error;
  std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                   ? std::filesystem::path("/dev/shm")
                                   : std::filesystem::temp_directory_path();
  std::string pattern = (base / "orvanta-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("orvanta fuzz: cannot make a private folder");
    std::abort();
  }
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(privateFolder(), ignored);
  });
  return pattern;
}

}  // namespace

const std::filesystem::path& privateFolder() {
  // Never destroyed: the exit handler that removes the folder still needs its name.
  static const auto* folder = new std::filesystem::path(makeFolder());
  return *folder;
}

void initialize() {
  const auto& folder = privateFolder();
  for (const char* name : {"shared", "config", "cache"})
    std::filesystem::create_directories(folder / name);
  setenv("ORVANTA_SHARED_BASE", (folder / "shared").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
  Logging::shared().logger().shutdown();
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
  ::unlink(path.c_str());
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::perror(("orvanta fuzz: cannot write " + path.string()).c_str());
    std::abort();
  }
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written <= 0) {
      std::perror(("orvanta fuzz: cannot write " + path.string()).c_str());
      std::abort();
    }
    done += static_cast<size_t>(written);
  }
  ::close(fd);
}

void check(bool condition, const char* what) {
  if (condition)
    return;
  std::fprintf(stderr, "orvanta fuzz: property does not hold: %s\n", what);
  std::abort();
}

}  // namespace orvanta::fuzz
