#include "client/framework/system/app_utils.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "client/logging/logging.h"

namespace orvanta {

namespace {

constexpr std::string_view kComponent = "AppUtils";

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

}  // namespace

bool AppUtils::terminateOtherInstances() {
  std::error_code error;
  auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || executable.empty()) {
    Logging::shared().logger().error(kComponent, "Cannot read the own executable path: " + error.message());
    return true;
  }
  return terminateOtherInstances(executable, ::getpid(), ::getuid());
}

bool AppUtils::terminateOtherInstances(const std::filesystem::path& executable, pid_t self, uid_t user) {
  if (executable.empty())
    return true;
  bool endedOne = false;
  std::error_code error;
  std::filesystem::directory_iterator processes("/proc", error);
  for (; !error && processes != std::filesystem::directory_iterator(); processes.increment(error)) {
    auto pid = pidFromName(processes->path().filename().string());
    if (!pid || *pid == self)
      continue;
    if (!runs(*pid, executable))
      continue;
    int handle = openProcess(*pid);
    if (handle < 0 && errno != ENOSYS)
      continue;  // gone already
    // Checked again with the handle held: the pid still names the process we looked at.
    if (runs(*pid, executable) && runsAs(*pid, user)) {
      if (signalProcess(handle, *pid)) {
        Logging::shared().logger().info(kComponent,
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
