#include <charconv>
#include <sstream>

#include "base/log/log.h"
#include "platform/terminal/child_process.h"
#include "platform/terminal/terminal_host.h"

namespace platform {

namespace {

constexpr std::string_view kTerminalHostTmuxComponent = "TerminalHost";

std::string trimmed(std::string text) {
  auto isBlank = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
  while (!text.empty() && isBlank(text.back()))
    text.pop_back();
  size_t start = 0;
  while (start < text.size() && isBlank(text[start]))
    ++start;
  return text.substr(start);
}

// tmux names windows "@<n>"; the number is the window's id for our callers.
std::optional<std::int64_t> parseWindowName(std::string_view text) {
  if (text.size() < 2 || text[0] != '@')
    return std::nullopt;
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(text.data() + 1, text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return value;
}

class TmuxTerminalHost final : public TerminalHost {
 public:
  explicit TmuxTerminalHost(std::filesystem::path socketPath) : socketPath_(std::move(socketPath)) {}

  orvanta::Expected<std::int64_t> open(const std::filesystem::path& folder,
                                       const std::string& scriptName,
                                       const std::string& title) override {
    // Each window is a session of its own, so closing one never touches another. Two arguments make tmux
    // run the script directly instead of through a shell.
    std::vector<std::string> argv{"new-session", "-d", "-P", "-F", "#{window_id}", "-c", folder.string()};
    if (!title.empty()) {
      argv.push_back("-n");
      argv.push_back(title);
    }
    argv.push_back("--");
    argv.push_back("/usr/bin/env");
    argv.push_back("./" + scriptName);
    auto output = tmux(argv);
    if (output.exitStatus && *output.exitStatus == 0) {
      if (auto windowID = parseWindowName(trimmed(output.standardOutput)))
        return *windowID;
    }
    std::string reason = "Could not open a tmux window";
    if (!output.error.empty())
      reason += ": " + output.error;
    else if (output.exitStatus)
      reason += " (tmux exited with status " + std::to_string(*output.exitStatus) + ")";
    log(LogLevel::warning, kTerminalHostTmuxComponent, reason);
    return orvanta::Error{reason + "."};
  }

  bool show(std::int64_t windowID) override { return succeeds({"select-window", "-t", target(windowID)}); }

  bool hide(std::int64_t windowID) override { return exists(windowID); }

  bool close(std::int64_t windowID) override { return succeeds({"kill-window", "-t", target(windowID)}); }

  bool closeByTitle(const std::string& title) override {
    auto output = tmux({"list-windows", "-a", "-F", "#{window_id} #{window_name}"});
    if (!output.exitStatus || *output.exitStatus != 0)
      return false;
    std::istringstream lines(output.standardOutput);
    std::string line;
    while (std::getline(lines, line)) {
      auto space = line.find(' ');
      if (space == std::string::npos || line.substr(space + 1) != title)
        continue;
      if (auto id = parseWindowName(line.substr(0, space)))
        return close(*id);
    }
    return false;
  }

  bool exists(std::int64_t windowID) override {
    auto output = tmux({"list-windows", "-a", "-F", "#{window_id}"});
    if (!output.exitStatus || *output.exitStatus != 0)
      return false;
    std::istringstream lines(output.standardOutput);
    std::string line;
    const std::string wanted = target(windowID);
    while (std::getline(lines, line)) {
      if (line == wanted)
        return true;
    }
    return false;
  }

 private:
  static std::string target(std::int64_t windowID) { return "@" + std::to_string(windowID); }

  ProcessOutput tmux(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv{"tmux", "-S", socketPath_.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runProcess(argv, true);
  }

  bool succeeds(const std::vector<std::string>& arguments) const {
    auto output = tmux(arguments);
    return output.exitStatus && *output.exitStatus == 0;
  }

  std::filesystem::path socketPath_;
};

}  // namespace

std::shared_ptr<TerminalHost> makeTmuxTerminalHost(std::filesystem::path socketPath) {
  return std::make_shared<TmuxTerminalHost>(std::move(socketPath));
}

}  // namespace platform
