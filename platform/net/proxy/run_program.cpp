#include "platform/net/proxy/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform::net {
namespace {

struct Pipe {
  int fds[2] = {-1, -1};
  bool open() { return ::pipe2(fds, O_CLOEXEC) == 0; }
  void close(int index) {
    if (fds[index] >= 0)
      ::close(fds[index]);
    fds[index] = -1;
  }
  ~Pipe() {
    close(0);
    close(1);
  }
};

// A program that ends without reading all its input must not end us: SIGPIPE is blocked on this thread for
// the write, and one it left pending is taken back.
ssize_t writeWithoutSigpipe(int fd, const char* bytes, size_t size) {
  sigset_t pipeSignal;
  sigset_t previous;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
  const ssize_t written = ::write(fd, bytes, size);
  const int error = errno;
  if (written < 0 && error == EPIPE) {
    timespec zero{};
    while (::sigtimedwait(&pipeSignal, nullptr, &zero) < 0 && errno == EINTR) {
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = error;
  return written;
}

}  // namespace

std::optional<ProgramResult> runProgram(const std::vector<std::string>& arguments,
                                        const std::vector<std::string>& environment,
                                        const std::string& input,
                                        std::chrono::milliseconds timeout,
                                        size_t outputLimit) {
  return runProgram(arguments, environment, input, timeout, ProgramConversation(), outputLimit);
}

std::optional<ProgramResult> runProgram(const std::vector<std::string>& arguments,
                                        const std::vector<std::string>& environment,
                                        const std::string& input,
                                        std::chrono::milliseconds timeout,
                                        const ProgramConversation& conversation,
                                        size_t outputLimit) {
  if (arguments.empty())
    return std::nullopt;
  Pipe in, out, err;
  if (!in.open() || !out.open() || !err.open())
    return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in.fds[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out.fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err.fds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  std::vector<char*> argv;
  for (const auto& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& variable : environment)
    envp.push_back(const_cast<char*>(variable.c_str()));
  envp.push_back(nullptr);
  pid_t pid = -1;
  const bool searched = arguments[0].find('/') == std::string::npos;
  const int rc = searched ? ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data())
                          : ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  in.close(0);
  out.close(1);
  err.close(1);
  if (rc != 0)
    return std::nullopt;

  ::fcntl(in.fds[1], F_SETFL, O_NONBLOCK);
  ProgramResult result;
  std::string toWrite = input;
  size_t written = 0;
  // Without a conversation the input is all there is; with one, the program's questions may still come.
  if (toWrite.empty() && !conversation)
    in.close(1);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  const auto converse = [&](bool ended) {
    std::string reply;
    if (!conversation(result.output, ended, reply, deadline)) {
      result.stopped = true;
      return;
    }
    toWrite += reply;
  };
  while (out.fds[0] >= 0 || err.fds[0] >= 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timedOut = true;
      break;
    }
    const bool writing = in.fds[1] >= 0 && written < toWrite.size();
    pollfd fds[3] = {
        {out.fds[0], POLLIN, 0}, {err.fds[0], POLLIN, 0}, {writing ? in.fds[1] : -1, POLLOUT, 0}};
    if (::poll(fds, 3, static_cast<int>(left.count())) < 0) {
      if (errno == EINTR)
        continue;
      break;
    }
    if (writing && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      const ssize_t n = writeWithoutSigpipe(in.fds[1], toWrite.data() + written, toWrite.size() - written);
      if (n > 0)
        written += static_cast<size_t>(n);
      if (n < 0 && errno != EAGAIN && errno != EINTR)
        in.close(1);
      else if (written == toWrite.size() && !conversation)
        in.close(1);
    }
    for (int i = 0; i < 2 && !result.stopped; ++i) {
      Pipe& pipe = i == 0 ? out : err;
      std::string& sink = i == 0 ? result.output : result.errors;
      if (pipe.fds[0] < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
        continue;
      char buffer[4096];
      const ssize_t n = ::read(pipe.fds[0], buffer, sizeof buffer);
      if (n > 0) {
        sink.append(buffer,
                    std::min(static_cast<size_t>(n), outputLimit - std::min(outputLimit, sink.size())));
        if (i == 0 && conversation)
          converse(false);
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        pipe.close(0);
        if (i == 0 && conversation)
          converse(true);
      }
    }
    if (result.stopped)
      break;
  }
  in.close(1);
  int status = 0;
  if (result.timedOut || result.stopped) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return result;
  }
  // The output is closed; the program ends now (or is made to, should it hold on).
  for (int i = 0; i < 100; ++i) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid)
      break;
    if (i == 99) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      result.timedOut = true;
      return result;
    }
    ::usleep(10000);
  }
  if (WIFEXITED(status))
    result.exitCode = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    result.signal = WTERMSIG(status);
  return result;
}

}  // namespace platform::net
