#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "client/media/input/remote_shell.h"

namespace orvanta {

// Records each run as one line and answers with the result the test set.
class FakeRemoteShell final : public RemoteShell {
 public:
  explicit FakeRemoteShell(RemoteShellResult result = {{}, {}, "exitCode: 0"}) : result_(std::move(result)) {}

  RemoteShellResult runCapturingOutput(const std::string& path,
                                       const std::vector<std::string>& arguments) override {
    std::string line = "capture " + path;
    for (const auto& argument : arguments)
      line += " [" + argument + "]";
    record(line);
    return result_;
  }
  RemoteShellResult runInTerminal(const std::string& command,
                                  double timeLimit,
                                  double pollInterval) override {
    record("terminal [" + command + "] " + std::to_string(static_cast<long>(timeLimit)) + " " +
           std::to_string(pollInterval));
    return result_;
  }

  std::vector<std::string> runs() const {
    std::lock_guard<std::mutex> guard(lock_);
    return runs_;
  }

 private:
  void record(std::string line) {
    std::lock_guard<std::mutex> guard(lock_);
    runs_.push_back(std::move(line));
  }

  RemoteShellResult result_;
  mutable std::mutex lock_;
  std::vector<std::string> runs_;
};

}  // namespace orvanta
