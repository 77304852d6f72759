#include "agent/service/support_app_launcher.h"
#include "agent/service/tarsel_session_rules.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

extern char** environ;

namespace tarsel {
namespace {

int openPidfd(pid_t pid) {
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

int sendSignal(int pidfd, int signal) {
  return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

class PosixProcess final : public LaunchedProcess, public std::enable_shared_from_this<PosixProcess> {
 public:
  PosixProcess(pid_t pid, int pidfd, std::shared_ptr<orvanta::Scheduler> scheduler)
      : pid_(pid), pidfd_(pidfd), scheduler_(std::move(scheduler)) {}
  ~PosixProcess() override {
    if (pidfd_ >= 0)
      ::close(pidfd_);
  }

  pid_t pid() const override { return pid_; }

  bool isRunning() override {
    std::lock_guard guard(mutex_);
    if (ended_)
      return false;
    siginfo_t info{};
    const int result = pidfd_ >= 0 ? ::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidfd_),
                                              &info, WEXITED | WNOHANG)
                                   : ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG);
    if (result == 0 && info.si_pid == 0)
      return true;
    // Reaped now, or gone (ECHILD) before.
    ended_ = true;
    return false;
  }

  void terminate() override {
    if (!isRunning())
      return;
    signal(SIGTERM);
    std::weak_ptr<PosixProcess> weak = weak_from_this();
    scheduler_->schedule(std::chrono::seconds(5), [weak] {
      if (auto self = weak.lock(); self && self->isRunning())
        self->signal(SIGKILL);
    });
  }

 private:
  void signal(int number) {
    std::lock_guard guard(mutex_);
    if (ended_)
      return;
    if (pidfd_ >= 0)
      sendSignal(pidfd_, number);
  }

  const pid_t pid_;
  const int pidfd_;
  std::shared_ptr<orvanta::Scheduler> scheduler_;
  std::mutex mutex_;
  bool ended_ = false;
};

class PosixLauncher final : public SupportAppLauncher {
 public:
  PosixLauncher(std::filesystem::path executable, std::shared_ptr<orvanta::Scheduler> scheduler)
      : executable_(std::move(executable)), scheduler_(std::move(scheduler)) {}

  std::variant<std::shared_ptr<LaunchedProcess>, std::string> launch(
      const std::vector<std::string>& arguments,
      const std::string& code) override {
    if (auto reason = untrustedExecutableReason(executable_))
      return *reason;
    // The code goes into a pipe that only the client inherits; a code fits the pipe's buffer, so it is written
    // before the client starts and the write end is closed.
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
      return std::string("cannot make the code's pipe: ") + std::strerror(errno);
    // Above the descriptor the client reads from, so that the move onto it is a real copy.
    const int readEnd = ::fcntl(ends[0], F_DUPFD_CLOEXEC, session_rules::kInheritedCodeDescriptor + 1);
    ::close(ends[0]);
    const bool written = readEnd >= 0 && code.size() < PIPE_BUF &&
                         ::write(ends[1], code.data(), code.size()) == static_cast<ssize_t>(code.size());
    ::close(ends[1]);
    if (!written) {
      if (readEnd >= 0)
        ::close(readEnd);
      return std::string("cannot hand the code over");
    }
    std::vector<char*> argv;
    std::string program = executable_.string();
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (auto& argument : copies)
      argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, readEnd, session_rules::kInheritedCodeDescriptor);
    posix_spawn_file_actions_addclosefrom_np(&actions, session_rules::kInheritedCodeDescriptor + 1);
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(readEnd);
    if (error != 0)
      return std::string(std::strerror(error));
    return std::make_shared<PosixProcess>(pid, openPidfd(pid), scheduler_);
  }

  std::size_t runningCopies() override {
    std::size_t count = 0;
    std::error_code error;
    const uid_t self = ::getuid();
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
      const auto name = entry.path().filename().string();
      if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
        continue;
      struct stat info {};
      if (::stat(entry.path().c_str(), &info) != 0 || info.st_uid != self)
        continue;
      std::error_code linkError;
      const auto exe = std::filesystem::read_symlink(entry.path() / "exe", linkError);
      if (!linkError && exe == executable_)
        ++count;
    }
    return count;
  }

 private:
  std::filesystem::path executable_;
  std::shared_ptr<orvanta::Scheduler> scheduler_;
};

}  // namespace

std::optional<std::string> untrustedExecutableReason(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0)
    return "no support client at " + path.string();
  if (!S_ISREG(info.st_mode))
    return path.string() + " is not a regular file";
  if (info.st_uid != 0 && info.st_uid != ::getuid())
    return path.string() + " belongs to another user";
  if (info.st_mode & (S_IWGRP | S_IWOTH))
    return path.string() + " may be written by others";
  return std::nullopt;
}

std::shared_ptr<SupportAppLauncher> makePosixSupportAppLauncher(
    std::filesystem::path executable,
    std::shared_ptr<orvanta::Scheduler> scheduler) {
  if (!scheduler)
    scheduler = orvanta::Scheduler::system();
  return std::make_shared<PosixLauncher>(std::move(executable), std::move(scheduler));
}

}  // namespace tarsel
