#include "tests/integration/x11_test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace orvanta::test {

namespace {

std::string searchPath() {
  const char* path = std::getenv("PATH");
  std::string result = path != nullptr ? path : "/usr/bin:/bin";
  return result + ":/usr/sbin:/sbin";
}

std::string resolve(const std::string& program) {
  if (program.find('/') != std::string::npos)
    return program;
  std::string path = searchPath();
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos)
      end = path.size();
    std::string candidate = path.substr(start, end - start) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return program;
}

pid_t spawn(const std::vector<std::string>& argv, int outputFd, bool captureErrors, int inputFd = -1) {
  std::vector<char*> args;
  for (const auto& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (inputFd >= 0)
    posix_spawn_file_actions_adddup2(&actions, inputFd, 0);
  else
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (outputFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
    if (captureErrors)
      posix_spawn_file_actions_adddup2(&actions, outputFd, 2);
  }
  // Output nobody reads would fill the pipe and stall a long-running child.
  if (!captureErrors)
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The child gets its own process group, so that stopping it can reach what it starts.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = -1;
  std::string program = resolve(argv.at(0));
  if (posix_spawn(&pid, program.c_str(), &actions, &attributes, args.data(), environ) != 0)
    pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return pid;
}

// A long-running child (an X server, a helper that stays) that must not outlive the test process even when the
// test ends without stopping it (a failed assertion, an exit from a static's lifetime): the kernel sends it
// SIGKILL when the thread that started it ends. Only async-signal-safe calls run between fork and exec.
pid_t spawnTied(const std::vector<std::string>& argv, int outputFd, int inputFd) {
  std::vector<char*> args;
  for (const auto& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::string program = resolve(argv.at(0));
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid != 0)
    return pid;
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent)
    _exit(127);
  int in = inputFd >= 0 ? inputFd : open("/dev/null", O_RDONLY);
  int err = open("/dev/null", O_WRONLY);
  if (in < 0 || err < 0 || dup2(in, 0) < 0 || dup2(err, 2) < 0 || (outputFd >= 0 && dup2(outputFd, 1) < 0))
    _exit(127);
  execve(program.c_str(), args.data(), environ);
  _exit(127);
}

// Waits for the child up to `timeout`; true with its status when it ended.
bool waitFor(pid_t pid, std::chrono::milliseconds timeout, int& status) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid)
      return true;
    if (done < 0 && errno != EINTR)
      return false;
    if (std::chrono::steady_clock::now() >= deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

CommandResult runCommand(const std::vector<std::string>& argv, std::chrono::seconds timeout) {
  CommandResult result;
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0)
    return result;
  pid_t pid = spawn(argv, pipeFds[1], true);
  close(pipeFds[1]);
  if (pid < 0) {
    close(pipeFds[0]);
    result.output = "cannot start " + argv.at(0);
    return result;
  }
  auto deadline = std::chrono::steady_clock::now() + timeout;
  char buffer[4096];
  for (;;) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      break;
    pollfd fd{pipeFds[0], POLLIN, 0};
    int ready = poll(&fd, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready <= 0)
      break;
    ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n <= 0)
      break;
    result.output.append(buffer, static_cast<size_t>(n));
  }
  close(pipeFds[0]);
  int status = 0;
  if (waitFor(pid,
              std::chrono::milliseconds(std::max<int64_t>(
                  100, std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                             std::chrono::steady_clock::now())
                           .count())),
              status)) {
    result.exited = WIFEXITED(status);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  } else {
    kill(-pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  return result;
}

ChildProcess::~ChildProcess() {
  stop();
}

bool ChildProcess::start(const std::vector<std::string>& argv, bool withInput) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0)
    return false;
  int inputFds[2] = {-1, -1};
  if (withInput && pipe2(inputFds, O_CLOEXEC) != 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    return false;
  }
  pid_ = spawnTied(argv, pipeFds[1], inputFds[0]);
  close(pipeFds[1]);
  if (inputFds[0] >= 0)
    close(inputFds[0]);
  input_ = inputFds[1];
  output_ = pipeFds[0];
  if (pid_ < 0) {
    stop();
    return false;
  }
  return true;
}

bool ChildProcess::writeLine(const std::string& line) {
  // A child that already ended must fail the write, not end the test process.
  signal(SIGPIPE, SIG_IGN);
  std::string text = line + "\n";
  size_t written = 0;
  while (input_ >= 0 && written < text.size()) {
    ssize_t n = write(input_, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    written += static_cast<size_t>(n);
  }
  return input_ >= 0;
}

void ChildProcess::closeInput() {
  if (input_ >= 0) {
    close(input_);
    input_ = -1;
  }
}

std::optional<int> ChildProcess::waitExit(std::chrono::seconds timeout) {
  int status = 0;
  if (pid_ <= 0 || !waitFor(pid_, timeout, status))
    return std::nullopt;
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::optional<std::string> ChildProcess::readLine(std::chrono::seconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    auto newline = buffer_.find('\n');
    if (newline != std::string::npos) {
      std::string line = buffer_.substr(0, newline);
      buffer_.erase(0, newline + 1);
      return line;
    }
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (output_ < 0 || left.count() <= 0)
      return std::nullopt;
    pollfd fd{output_, POLLIN, 0};
    int ready = poll(&fd, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready <= 0)
      return std::nullopt;
    char chunk[1024];
    ssize_t n = read(output_, chunk, sizeof chunk);
    if (n <= 0)
      return std::nullopt;
    buffer_.append(chunk, static_cast<size_t>(n));
  }
}

void ChildProcess::stop() {
  closeInput();
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    if (!waitFor(pid_, std::chrono::seconds(10), status)) {
      kill(-pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
    pid_ = -1;
  }
  if (output_ >= 0) {
    close(output_);
    output_ = -1;
  }
}

bool XvfbServer::start(std::string& error, const std::vector<std::string>& extraArguments) {
  // -displayfd: Xvfb picks a free display number and writes it once it accepts connections; -noreset keeps
  // the monitors set by xrandr when their client leaves.
  std::vector<std::string> argv{
      "Xvfb", "-displayfd", "1",          "-screen",   "0",          "1920x1080x24",    "-nolisten",
      "tcp",  "-noreset",   "+extension", "Composite", "+extension", "MIT-SCREEN-SAVER"};
  argv.insert(argv.end(), extraArguments.begin(), extraArguments.end());
  if (!process_.start(argv)) {
    error = "cannot start Xvfb (is the xvfb package installed?)";
    return false;
  }
  for (;;) {
    auto line = process_.readLine(std::chrono::seconds(30));
    if (!line) {
      error = "Xvfb did not report its display";
      process_.stop();
      return false;
    }
    if (!line->empty() && line->find_first_not_of("0123456789") == std::string::npos) {
      display_ = ":" + *line;
      break;
    }
  }
  setenv("DISPLAY", display_.c_str(), 1);
  return true;
}

void XvfbServer::stop() {
  process_.stop();
}

}  // namespace orvanta::test
