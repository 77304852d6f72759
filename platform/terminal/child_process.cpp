#include "platform/terminal/child_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>
#include <thread>

extern char** environ;

namespace platform {

namespace {

int decodeStatus(int status) {
  if (WIFEXITED(status))
    return WEXITSTATUS(status);
  if (WIFSIGNALED(status))
    return 128 + WTERMSIG(status);
  return -1;
}

// The state letter and the process group of /proc/<pid>/stat; the command name in parentheses may hold any
// character, so fields are counted from its closing parenthesis.
struct ProcStat {
  char state = 0;
  pid_t group = 0;
  unsigned long long startTime = 0;
};

// The whole of a small /proc file; none when it cannot be read (the process may end while it is read).
std::optional<std::string> readProcFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return std::nullopt;
  std::string text;
  char buffer[1024];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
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

std::optional<ProcStat> readProcStat(pid_t pid) {
  auto contents = readProcFile("/proc/" + std::to_string(pid) + "/stat");
  if (!contents)
    return std::nullopt;
  const std::string& text = *contents;
  auto close = text.rfind(')');
  if (close == std::string::npos)
    return std::nullopt;
  std::istringstream rest(text.substr(close + 1));
  ProcStat stat;
  pid_t parent = 0;
  if (!(rest >> stat.state >> parent >> stat.group))
    return std::nullopt;
  // Fields 6 to 21 lie between the group and the start time.
  std::string skipped;
  for (int field = 6; field <= 21 && rest >> skipped;)
    ++field;
  rest >> stat.startTime;
  return stat;
}

bool isGone(char state) {
  return state == 'Z' || state == 'X' || state == 'x';
}

}  // namespace

orvanta::Expected<pid_t> spawnProcess(const std::vector<std::string>& argv, const SpawnOptions& options) {
  if (argv.empty())
    return orvanta::Error{"no program given"};
  int devNull = -1;
  if (options.standardInput < 0 || options.standardOutput < 0 || options.standardError < 0) {
    devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull < 0)
      return orvanta::Error{std::strerror(errno)};
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  auto pick = [&](int fd) { return fd >= 0 ? fd : devNull; };
  posix_spawn_file_actions_adddup2(&actions, pick(options.standardInput), 0);
  posix_spawn_file_actions_adddup2(&actions, pick(options.standardOutput), 1);
  posix_spawn_file_actions_adddup2(&actions, pick(options.standardError), 2);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  std::string directory;
  if (options.workingDirectory) {
    directory = options.workingDirectory->string();
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  }

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (options.newSession)
    flags |= POSIX_SPAWN_SETSID;
  posix_spawnattr_setflags(&attributes, flags);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGHUP);
  sigaddset(&defaults, SIGCHLD);
  posix_spawnattr_setsigdefault(&attributes, &defaults);

  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  pid_t pid = -1;
  int result = options.searchPath ? posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ)
                                  : posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (devNull >= 0)
    ::close(devNull);
  if (result != 0)
    return orvanta::Error{std::strerror(result)};
  return pid;
}

std::optional<int> waitForExit(pid_t pid) {
  int status = 0;
  for (;;) {
    pid_t done = ::waitpid(pid, &status, 0);
    if (done == pid)
      return decodeStatus(status);
    if (done < 0 && errno == EINTR)
      continue;
    return std::nullopt;
  }
}

std::optional<int> reapIfExited(pid_t pid) {
  int status = 0;
  pid_t done = ::waitpid(pid, &status, WNOHANG);
  if (done == pid)
    return decodeStatus(status);
  return std::nullopt;
}

void reapInBackground(pid_t pid) {
  if (pid > 0)
    std::thread([pid] { waitForExit(pid); }).detach();
}

ProcessOutput runProcess(const std::vector<std::string>& argv, bool searchPath) {
  ProcessOutput output;
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    output.error = std::strerror(errno);
    return output;
  }
  SpawnOptions options;
  options.standardOutput = pipeFds[1];
  options.searchPath = searchPath;
  auto spawned = spawnProcess(argv, options);
  ::close(pipeFds[1]);
  if (!spawned) {
    output.error = spawned.error().message;
    ::close(pipeFds[0]);
    return output;
  }
  const pid_t pid = *spawned;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n > 0) {
      output.standardOutput.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR)
      continue;
    break;
  }
  ::close(pipeFds[0]);
  output.exitStatus = waitForExit(pid);
  return output;
}

bool processIsAlive(pid_t pid) {
  if (pid < 1)
    return false;
  auto stat = readProcStat(pid);
  return stat && !isGone(stat->state);
}

bool processGroupIsAlive(pid_t groupID) {
  if (groupID < 1)
    return false;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr)
    return false;
  bool alive = false;
  while (dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    long pid = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || pid < 1)
      continue;
    auto stat = readProcStat(static_cast<pid_t>(pid));
    if (stat && stat->group == groupID && !isGone(stat->state)) {
      alive = true;
      break;
    }
  }
  ::closedir(proc);
  return alive;
}

std::optional<unsigned long long> processStartTime(pid_t pid) {
  if (pid < 1)
    return std::nullopt;
  auto stat = readProcStat(pid);
  if (!stat || stat->startTime == 0)
    return std::nullopt;
  return stat->startTime;
}

void stopProcessGroup(pid_t groupID, double graceSeconds) {
  if (groupID < 1)
    return;
  ::kill(-groupID, SIGTERM);
  // The leader may have gone already while members remain; they are reached through the group.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(graceSeconds > 0 ? graceSeconds : 0);
  while (std::chrono::steady_clock::now() < deadline) {
    if (!processGroupIsAlive(groupID))
      return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(-groupID, SIGKILL);
}

}  // namespace platform
