#include "client/framework/system/app_utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

#include "client/logging/logging.h"

namespace orvanta {

namespace {

constexpr std::string_view kAppUtilsComponent = "AppUtils";

std::optional<pid_t> pidFromName(const std::string& name) {
  if (name.empty() || name.size() > 9)
    return std::nullopt;
  pid_t pid = 0;
  for (char c : name) {
    if (c < '0' || c > '9')
      return std::nullopt;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

// Real and effective user of a process, both from /proc/<pid>/status.
bool runsAs(pid_t pid, uid_t user) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Uid:", 0) == 0) {
      unsigned long real = 0;
      unsigned long effective = 0;
      if (std::sscanf(line.c_str(), "Uid: %lu %lu", &real, &effective) != 2)
        return false;
      return real == user && effective == user;
    }
  }
  return false;
}

bool runs(pid_t pid, const std::filesystem::path& executable) {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
  return !error && !path.empty() && path == executable;
}

// A handle on the process itself, so the signal cannot reach another process that took over a recycled pid.
int openProcess(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  errno = ENOSYS;
  return -1;
#endif
}

bool signalProcess(int handle, pid_t pid) {
#ifdef SYS_pidfd_send_signal
  if (handle >= 0)
    return ::syscall(SYS_pidfd_send_signal, handle, SIGTERM, nullptr, 0) == 0;
#endif
  (void)handle;
  return ::kill(pid, SIGTERM) == 0;
}

// Field 22 of /proc/<pid>/stat: the process's start time in clock ticks after boot; none when unreadable.
std::optional<std::string> startTime(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line))
    return std::nullopt;
  // The command name (field 2) may hold blanks and parentheses: the fields go on after the last ')'.
  const auto close = line.rfind(')');
  if (close == std::string::npos)
    return std::nullopt;
  std::istringstream fields(line.substr(close + 1));
  std::string field;
  for (int index = 3; index <= 22; ++index) {
    if (!(fields >> field))
      return std::nullopt;
  }
  return field;
}

constexpr std::string_view kAccessoryMark = "accessory";

// The X display a process was started for (DISPLAY in /proc/<pid>/environ, empty when it has none); none when the
// environment cannot be read.
std::optional<std::string> displayOf(pid_t pid) {
  std::ifstream environ("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
  if (!environ)
    return std::nullopt;
  std::string entry;
  while (std::getline(environ, entry, '\0'))
    if (entry.rfind("DISPLAY=", 0) == 0)
      return entry.substr(8);
  return std::string();
}

}  // namespace

std::optional<std::filesystem::path> AppUtils::activationMarksFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0')
    return std::nullopt;
  struct stat info {};
  if (::lstat(runtime, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
      (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    return std::nullopt;
  return std::filesystem::path(runtime) / "orvanta-instances";
}

void AppUtils::publishActivationPolicy(bool accessory) {
  if (auto marks = activationMarksFolder())
    publishActivationPolicy(accessory, *marks, ::getpid());
}

void AppUtils::publishActivationPolicy(bool accessory, const std::filesystem::path& marks, pid_t self) {
  const auto mark = marks / std::to_string(self);
  std::error_code error;
  if (!accessory) {
    std::filesystem::remove(mark, error);
    return;
  }
  auto started = startTime(self);
  if (!started)
    return;
  if (::mkdir(marks.c_str(), 0700) != 0 && errno != EEXIST) {
    Logging::shared().logger().warning(kAppUtilsComponent,
                                       "No folder for the activation mark: " + marks.string());
    return;
  }
  // Written beside the mark and renamed over it, never through a link planted at its name.
  const auto temporary = marks / (std::to_string(self) + ".new");
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0)
    return;
  const std::string text = std::string(kAccessoryMark) + " " + *started + "\n";
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  if (!written || ::rename(temporary.c_str(), mark.c_str()) != 0)
    std::filesystem::remove(temporary, error);
}

bool AppUtils::runsAsAccessory(const std::filesystem::path& marks, pid_t pid) {
  const auto mark = marks / std::to_string(pid);
  const int fd = ::open(mark.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    return false;
  char buffer[64] = {};
  const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
  ::close(fd);
  if (n <= 0)
    return false;
  std::istringstream text(std::string(buffer, static_cast<size_t>(n)));
  std::string policy;
  std::string started;
  text >> policy >> started;
  auto current = startTime(pid);
  return policy == kAccessoryMark && current && started == *current;
}

bool AppUtils::terminateOtherInstances() {
  std::error_code error;
  auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || executable.empty()) {
    Logging::shared().logger().error(kAppUtilsComponent,
                                     "Cannot read the own executable path: " + error.message());
    return true;
  }
  return terminateOtherInstances(executable, ::getpid(), ::getuid(), activationMarksFolder());
}

bool AppUtils::terminateOtherInstances(const std::filesystem::path& executable,
                                       pid_t self,
                                       uid_t user,
                                       const std::optional<std::filesystem::path>& marks) {
  if (executable.empty())
    return true;
  bool endedOne = false;
  // One copy per desktop: a copy started for another X display (another seat, a nested or virtual server) is
  // another desktop's and is left alone.
  const char* ownDisplay = std::getenv("DISPLAY");
  const std::string display = ownDisplay != nullptr ? ownDisplay : "";
  std::error_code error;
  std::filesystem::directory_iterator processes("/proc", error);
  for (; !error && processes != std::filesystem::directory_iterator(); processes.increment(error)) {
    auto pid = pidFromName(processes->path().filename().string());
    if (!pid || *pid == self)
      continue;
    if (!runs(*pid, executable))
      continue;
    if (displayOf(*pid) != display)
      continue;
    if (marks && runsAsAccessory(*marks, *pid)) {
      Logging::shared().logger().debug(
          kAppUtilsComponent, "Other instance " + std::to_string(*pid) + " runs as an accessory: kept");
      continue;
    }
    int handle = openProcess(*pid);
    if (handle < 0 && errno != ENOSYS)
      continue;  // gone already
    // Checked again with the handle held: the pid still names the process we looked at.
    if (runs(*pid, executable) && runsAs(*pid, user)) {
      if (signalProcess(handle, *pid)) {
        Logging::shared().logger().info(kAppUtilsComponent,
                                        "Asked other instance " + std::to_string(*pid) + " to quit");
        endedOne = true;
      }
    }
    if (handle >= 0)
      ::close(handle);
  }
  return !endedOne;
}

}  // namespace orvanta
