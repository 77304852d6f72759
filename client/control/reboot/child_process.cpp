#include "client/control/reboot/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <thread>

extern char** environ;

namespace orvanta {

namespace {

constexpr std::size_t kOutputLimit = 64 * 1024;

struct Pipe {
  int read = -1;
  int write = -1;
  bool open() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
      return false;
    read = fds[0];
    write = fds[1];
    return true;
  }
  static void close(int& fd) {
    if (fd >= 0)
      ::close(fd);
    fd = -1;
  }
  ~Pipe() {
    close(read);
    close(write);
  }
};

// Starts the child with `input` on one pipe and, when `output` is given, its standard output and error on the
// other. The pipe ends the child uses are closed here.
pid_t spawn(const std::vector<std::string>& arguments, Pipe& input, Pipe* output) {
  if (arguments.empty() || !input.open() || (output != nullptr && !output->open()))
    return -1;
  std::vector<char*> argv;
  for (const auto& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input.read, STDIN_FILENO);
  if (output != nullptr) {
    posix_spawn_file_actions_adddup2(&actions, output->write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output->write, STDERR_FILENO);
  }
  pid_t pid = -1;
  int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  Pipe::close(input.read);
  if (output != nullptr)
    Pipe::close(output->write);
  return error == 0 ? pid : -1;
}

// A write to a pipe whose reader is gone must not raise SIGPIPE on the process: the signal is blocked on this
// thread for the write, and one it left pending is taken back.
ssize_t writeWithoutSigpipe(int fd, std::string_view bytes) {
  sigset_t pipeSignal;
  sigset_t previous;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
  ssize_t written = ::write(fd, bytes.data(), bytes.size());
  int error = errno;
  if (written < 0 && error == EPIPE) {
    timespec zero{};
    while (sigtimedwait(&pipeSignal, nullptr, &zero) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = error;
  return written;
}

int waitForExit(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR)
      return -1;
  }
  if (WIFEXITED(status))
    return WEXITSTATUS(status);
  if (WIFSIGNALED(status))
    return 128 + WTERMSIG(status);
  return -1;
}

// Writes the input while reading the output, so that neither side waits for the other.
void exchange(int inputFd, std::string_view input, int outputFd, std::string& output) {
  // A child that ends without reading its input must not end us.
  ::fcntl(inputFd, F_SETFL, O_NONBLOCK);
  bool inputOpen = true;
  if (input.empty()) {
    ::close(inputFd);
    inputOpen = false;
  }
  while (true) {
    pollfd fds[2] = {{outputFd, POLLIN, 0}, {inputOpen ? inputFd : -1, POLLOUT, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR)
        continue;
      break;
    }
    if (inputOpen && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      ssize_t written = writeWithoutSigpipe(inputFd, input);
      if (written > 0)
        input.remove_prefix(static_cast<std::size_t>(written));
      if (input.empty() || (written < 0 && errno != EAGAIN && errno != EINTR)) {
        ::close(inputFd);
        inputOpen = false;
      }
    }
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      char buffer[4096];
      ssize_t count = ::read(outputFd, buffer, sizeof buffer);
      if (count < 0 && (errno == EINTR || errno == EAGAIN))
        continue;
      if (count <= 0)
        break;
      std::size_t room = kOutputLimit - std::min(output.size(), kOutputLimit);
      output.append(buffer, std::min(room, static_cast<std::size_t>(count)));
    }
  }
  if (inputOpen)
    ::close(inputFd);
}

}  // namespace

ChildProcess::Result ChildProcess::run(const std::vector<std::string>& arguments, std::string_view input) {
  Result result;
  Pipe inputPipe;
  Pipe outputPipe;
  pid_t pid = spawn(arguments, inputPipe, &outputPipe);
  if (pid < 0)
    return result;
  result.started = true;
  int inputFd = inputPipe.write;
  inputPipe.write = -1;
  exchange(inputFd, input, outputPipe.read, result.output);
  result.exitStatus = waitForExit(pid);
  return result;
}

bool ChildProcess::launch(const std::vector<std::string>& arguments, std::string input) {
  Pipe inputPipe;
  pid_t pid = spawn(arguments, inputPipe, nullptr);
  if (pid < 0)
    return false;
  int inputFd = inputPipe.write;
  inputPipe.write = -1;
  // The input is small (a password line); a thread writes it and then collects the child when it ends, so no
  // zombie is left behind.
  std::thread([pid, inputFd, input = std::move(input)] {
    std::string_view rest = input;
    while (!rest.empty()) {
      ssize_t written = writeWithoutSigpipe(inputFd, rest);
      if (written < 0 && errno == EINTR)
        continue;
      if (written <= 0)
        break;
      rest.remove_prefix(static_cast<std::size_t>(written));
    }
    ::close(inputFd);
    waitForExit(pid);
  }).detach();
  return true;
}

}  // namespace orvanta
