#include "tests/integration/commands_test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "client/commandagent/command_files.h"
#include "platform/terminal/child_process.h"
#include "tests/support/eventually.h"

namespace orvanta::test {

namespace {

// The commands under test run in login shells, which read the profile of $HOME. An empty private home keeps
// the machine's profile, and whatever it starts, out of the tests: a profile step cut short by a test's
// cancel must not leave anything behind that later shells wait for.
class PrivateHome final : public testing::Environment {
 public:
  void SetUp() override {
    std::string error;
    folder_ = command_files::makePrivateFolder("orvanta-home-", error).value_or("/nonexistent");
    ::setenv("HOME", folder_.c_str(), 1);
  }
  void TearDown() override { command_files::removeFolder(folder_); }

 private:
  std::filesystem::path folder_;
};

testing::Environment* const privateHome = testing::AddGlobalTestEnvironment(new PrivateHome);

}  // namespace

TmuxServer::TmuxServer() {
  std::string error;
  folder_ = command_files::makePrivateFolder("orvanta-tmux-test-", error).value_or("/nonexistent");
  socket_ = folder_ / "tmux.sock";
  host_ = platform::makeTmuxTerminalHost(socket_);
}

TmuxServer::~TmuxServer() {
  platform::runProcess({"tmux", "-S", socket_.string(), "kill-server"});
  command_files::removeFolder(folder_);
}

bool TmuxServer::typeLine(std::int64_t windowID, const std::string& text) const {
  auto output = platform::runProcess(
      {"tmux", "-S", socket_.string(), "send-keys", "-t", "@" + std::to_string(windowID), "-l", text});
  if (!output.exitStatus || *output.exitStatus != 0)
    return false;
  output = platform::runProcess(
      {"tmux", "-S", socket_.string(), "send-keys", "-t", "@" + std::to_string(windowID), "Enter"});
  return output.exitStatus && *output.exitStatus == 0;
}

std::vector<std::int64_t> TmuxServer::windows() const {
  auto output =
      platform::runProcess({"tmux", "-S", socket_.string(), "list-windows", "-a", "-F", "#{window_id}"});
  std::vector<std::int64_t> ids;
  std::istringstream lines(output.standardOutput);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.size() > 1 && line[0] == '@')
      ids.push_back(std::stoll(line.substr(1)));
  }
  return ids;
}

void RunRecorder::output(const std::string& out, const std::string& err) {
  std::lock_guard<std::mutex> guard(lock_);
  outputs_.emplace_back(out, err);
}

void RunRecorder::complete(AIAgentShellCommandExecutionResult result) {
  std::lock_guard<std::mutex> guard(lock_);
  ++completions_;
  result_ = std::move(result);
}

std::optional<AIAgentShellCommandExecutionResult> RunRecorder::waitForResult(std::chrono::seconds timeout) {
  eventually([&] { return completions() > 0; }, timeout);
  std::lock_guard<std::mutex> guard(lock_);
  return result_;
}

std::vector<std::pair<std::string, std::string>> RunRecorder::outputs() const {
  std::lock_guard<std::mutex> guard(lock_);
  return outputs_;
}

int RunRecorder::completions() const {
  std::lock_guard<std::mutex> guard(lock_);
  return completions_;
}

void StateRecorder::record(const AIAgentModel::ElevatedSessionState& state) {
  std::lock_guard<std::mutex> guard(lock_);
  states_.push_back(state);
}

std::vector<AIAgentModel::ElevatedSessionState> StateRecorder::states() const {
  std::lock_guard<std::mutex> guard(lock_);
  return states_;
}

bool StateRecorder::waitFor(const AIAgentModel::ElevatedSessionState& state,
                            std::chrono::seconds timeout) const {
  return eventually(
      [&] {
        auto all = states();
        return std::find(all.begin(), all.end(), state) != all.end();
      },
      timeout);
}

std::vector<pid_t> liveProcessesWithCommandLine(const std::vector<std::string>& argv) {
  std::string wanted;
  for (const auto& arg : argv) {
    wanted += arg;
    wanted.push_back('\0');
  }
  std::vector<pid_t> found;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr)
    return found;
  while (dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    long pid = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0')
      continue;
    // Read with plain reads: a process may end while its file is read, which a stream reports by throwing.
    std::string cmdline;
    int fd = ::open((std::string("/proc/") + entry->d_name + "/cmdline").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
      continue;
    char buffer[512];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
      cmdline.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    if (cmdline == wanted && platform::processIsAlive(static_cast<pid_t>(pid)))
      found.push_back(static_cast<pid_t>(pid));
  }
  ::closedir(proc);
  return found;
}

}  // namespace orvanta::test
