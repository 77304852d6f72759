#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern char** environ;

namespace orvanta::test {

// A session bus of the test's own: starts `dbus-daemon --session` and points DBUS_SESSION_BUS_ADDRESS at it
// for the rest of the process (children inherit it); stops the daemon when destroyed.
class PrivateSessionBus final {
 public:
  PrivateSessionBus() {
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0)
      return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    const char* argv[] = {"dbus-daemon", "--session", "--nofork", "--print-address", nullptr};
    if (posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    char byte = 0;
    while (pid_ > 0 && read(output[0], &byte, 1) == 1 && byte != '\n')
      address_ += byte;
    close(output[0]);
    if (!address_.empty())
      setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
  }

  ~PrivateSessionBus() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }

  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

  bool running() const { return !address_.empty(); }
  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};

}  // namespace orvanta::test
