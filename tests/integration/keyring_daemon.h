#pragma once

// A real GNOME Keyring for tests that run on their own session bus (dbus-run-session): the daemon starts with a
// new login keyring, unlocked with a test password, in a temporary data folder, and ends with the object.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

extern char** environ;

namespace orvanta::test {

class KeyringDaemon final {
 public:
  KeyringDaemon() {
    char pattern[] = "/tmp/orvanta-keyring-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
      return;
    folder_ = pattern;
    std::filesystem::create_directories(folder_ / "data");
    std::filesystem::create_directories(folder_ / "run");
    ::chmod((folder_ / "run").c_str(), 0700);
    ::setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (folder_ / "run").c_str(), 1);

    int input[2];
    int output[2];
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)
      return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    const char* argv[] = {ORVANTA_GNOME_KEYRING, "--foreground", "--unlock", "--components=secrets", nullptr};
    if (posix_spawn(&pid_, ORVANTA_GNOME_KEYRING, &actions, nullptr, const_cast<char**>(argv), environ) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    close(output[1]);
    // The password of the new login keyring (an empty one is taken as none given).
    static constexpr char kPassword[] = "orvanta-test";
    [[maybe_unused]] const auto written = write(input[1], kPassword, sizeof kPassword - 1);
    close(input[1]);
    // The daemon prints its environment once it serves.
    std::string printed;
    char byte = 0;
    while (pid_ > 0 && read(output[0], &byte, 1) == 1) {
      printed += byte;
      if (printed.find("GNOME_KEYRING_CONTROL") != std::string::npos && byte == '\n')
        break;
    }
    close(output[0]);
  }

  ~KeyringDaemon() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
  }

  bool running() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
  std::filesystem::path folder_;
};

}  // namespace orvanta::test
