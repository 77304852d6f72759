#include "platform/ipc/caller_pins.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace platform::ipc {

CallerPins::CallerPins(ExecutableOf executableOf) : executableOf_(std::move(executableOf)) {}

std::optional<PinnedCaller> CallerPins::pin(const std::string& sender, const AskCredentials& ask) {
  {
    std::lock_guard lock(mutex_);
    if (auto found = pinned_.find(sender); found != pinned_.end())
      return found->second;
  }
  const auto credentials = ask ? ask() : std::nullopt;
  if (!credentials)
    return std::nullopt;
  PinnedCaller caller{*credentials, executableOf_ ? executableOf_(credentials->pid) : std::nullopt};
  std::lock_guard lock(mutex_);
  // Two first messages read at once: the first pin stands.
  return pinned_.try_emplace(sender, std::move(caller)).first->second;
}

void CallerPins::forget(const std::string& sender) {
  std::lock_guard lock(mutex_);
  pinned_.erase(sender);
}

std::optional<std::filesystem::path> CallerPins::processExecutable(pid_t pid) {
  if (pid <= 0)
    return std::nullopt;
  const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (process < 0 && errno != ENOSYS)
    return std::nullopt;
  std::error_code error;
  auto target = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
  // Still the process the pidfd holds: the link read was its own.
  const bool same = process < 0 || ::syscall(SYS_pidfd_send_signal, process, 0, nullptr, 0) == 0;
  if (process >= 0)
    ::close(process);
  if (error || !same)
    return std::nullopt;
  return target;
}

}  // namespace platform::ipc
