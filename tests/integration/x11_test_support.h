#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "client/framework/screens/ov_screen_platform.h"

// Peers for the integration tests: child processes and a private Xvfb.
namespace orvanta::test {

struct CommandResult {
  bool exited = false;  // false when it could not start or did not end in time (then it was killed)
  int status = -1;      // exit status when `exited`
  std::string output;   // standard output and standard error
};

// Runs a program (looked up in PATH plus /usr/sbin and /sbin) with arguments, no shell, waiting at most
// `timeout`.
CommandResult runCommand(const std::vector<std::string>& argv,
                         std::chrono::seconds timeout = std::chrono::seconds(30));

// A child process whose standard output the test reads line by line (standard error is dropped).
class ChildProcess final {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // With `withInput`, the test writes the child's standard input (else it reads /dev/null).
  bool start(const std::vector<std::string>& argv, bool withInput = false);
  bool writeLine(const std::string& line);
  void closeInput();
  // The next line of output, nothing when the child closed its output or the time ran out.
  std::optional<std::string> readLine(std::chrono::seconds timeout);
  // Ends the child with SIGTERM (SIGKILL after 10 s) and reaps it.
  void stop();
  // Waits for the child to end by itself; its exit status (-1 when a signal ended it), nothing on time-out.
  std::optional<int> waitExit(std::chrono::seconds timeout);
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string buffer_;
};

// A private Xvfb of 1920x1080x24 on a display number of its own choosing; sets DISPLAY for this process.
// `extraArguments` go to Xvfb after the usual ones ("-extension", "XTEST" leaves XTEST out).
class XvfbServer final {
 public:
  bool start(std::string& error, const std::vector<std::string>& extraArguments = {});
  void stop();
  const std::string& display() const { return display_; }

 private:
  ChildProcess process_;
  std::string display_;
};

// Swaps in a fresh set of the screen helpers' X11 defaults and waits (up to ten seconds) until every thread
// that still captured with the old set has let go of it, so the old set's X connections close while their
// server still runs.
inline void releaseScreenPlatform() {
  std::weak_ptr<const OVScreenPlatform> old = OVScreenPlatform::current();
  OVScreenPlatform::install(nullptr);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!old.expired() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace orvanta::test
