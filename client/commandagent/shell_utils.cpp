#include "client/commandagent/shell_utils.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "client/commandagent/command_files.h"
#include "client/commandagent/output_file_reader.h"
#include "client/logging/logging.h"
#include "platform/terminal/child_process.h"

namespace orvanta {

namespace {

constexpr std::string_view kShellUtilsComponent = "ShellUtils";

std::vector<std::string> argumentVector(const std::string& path, const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{path};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}

std::string readCaptured(const std::filesystem::path& path) {
  OutputFileReader reader(path);
  reader.poll();
  return reader.text();
}

void sleepSeconds(double seconds) {
  if (std::isfinite(seconds) && seconds > 0)
    std::this_thread::sleep_for(std::chrono::duration<double>(std::min(seconds, 3600.0)));
}

bool isValidUTF8(const std::string& text) {
  return validUTF8(text) == text;
}

}  // namespace

std::optional<std::string> ShellUtils::runAndReadOutput(const std::string& path,
                                                        const std::vector<std::string>& arguments) {
  auto output = platform::runProcess(argumentVector(path, arguments), false);
  if (!output.exitStatus)
    return std::string();
  if (!isValidUTF8(output.standardOutput))
    return std::nullopt;
  return output.standardOutput;
}

ShellRunOutcome ShellUtils::runCapturingOutput(const std::string& path,
                                               const std::vector<std::string>& arguments) {
  std::string error;
  auto folder = command_files::makePrivateFolder("orvanta-shell-cap-", error);
  if (!folder)
    return ShellRunOutcome::FailedToLaunch{errno, error, "", ""};
  const auto stdoutPath = *folder / "stdout.txt";
  const auto stderrPath = *folder / "stderr.txt";
  if (!command_files::createEmpty(stdoutPath, error) || !command_files::createEmpty(stderrPath, error)) {
    command_files::removeFolder(*folder);
    return ShellRunOutcome::FailedToLaunch{-1, "Could not create capture files", "", ""};
  }
  int out = openForWriting(stdoutPath, error);
  int err = out >= 0 ? openForWriting(stderrPath, error) : -1;
  if (out < 0 || err < 0) {
    int code = errno;
    if (out >= 0)
      ::close(out);
    command_files::removeFolder(*folder);
    return ShellRunOutcome::FailedToLaunch{code, error, "", ""};
  }
  platform::SpawnOptions options;
  options.standardOutput = out;
  options.standardError = err;
  auto spawned = platform::spawnProcess(argumentVector(path, arguments), options);
  ::close(out);
  ::close(err);
  if (!spawned) {
    command_files::removeFolder(*folder);
    return ShellRunOutcome::FailedToLaunch{-1, spawned.error().message, "", ""};
  }
  auto status = platform::waitForExit(*spawned);
  std::string standardOutput = readCaptured(stdoutPath);
  std::string standardError = readCaptured(stderrPath);
  command_files::removeFolder(*folder);
  if (!status)
    return ShellRunOutcome::FailedToLaunch{-1, "Could not read the exit status", "", ""};
  return ShellRunOutcome::Terminated{*status, std::move(standardOutput), std::move(standardError)};
}

void ShellUtils::launch(const std::string& path, const std::vector<std::string>& arguments) {
  platform::reapInBackground(platform::spawnProcess(argumentVector(path, arguments), {}).value_or(-1));
}

ShellRunOutcome ShellUtils::runInTerminal(platform::TerminalHost& host,
                                          const std::string& command,
                                          double timeLimit,
                                          double pollInterval) {
  std::string error;
  auto folder = command_files::makePrivateFolder("orvanta-rc-", error);
  if (!folder)
    return ShellRunOutcome::FailedToLaunch{errno, error, "", ""};
  const auto commandPath = *folder / "cmd.txt";
  const auto exitCodePath = *folder / "exit.code";
  const auto stdoutPath = *folder / "stdout.cap";
  const auto stderrPath = *folder / "stderr.cap";
  if (!command_files::writeAtomically(commandPath, commandFileData(command), 0600, error) ||
      !command_files::writeAtomically(*folder / "run.sh",
                                      terminalRunScript(commandPath, exitCodePath, stdoutPath, stderrPath),
                                      0700, error)) {
    command_files::removeFolder(*folder);
    return ShellRunOutcome::FailedToLaunch{-1, error, "", ""};
  }
  auto opened = host.open(*folder, "run.sh", "");
  if (!opened) {
    command_files::removeFolder(*folder);
    const auto& reason = opened.error().message;
    return ShellRunOutcome::FailedToLaunch{-1, reason.empty() ? "Could not open a terminal window." : reason,
                                           "", ""};
  }
  const double limit = std::isfinite(timeLimit) ? std::min(std::max(timeLimit, 0.0), 1.0e7) : 1.0e7;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
  for (;;) {
    if (std::chrono::steady_clock::now() >= deadline) {
      ShellRunOutcome outcome = ShellRunOutcome::TimedOutWaitingForExit{timeLimit, readCaptured(stdoutPath),
                                                                        readCaptured(stderrPath)};
      command_files::removeFolder(*folder);
      return outcome;
    }
    if (command_files::exists(exitCodePath)) {
      auto code = command_files::readPIDFile(exitCodePath);
      if (!code) {
        command_files::removeFolder(*folder);
        return ShellRunOutcome::FailedToLaunch{-1, "Could not read exit code from wrapper output", "", ""};
      }
      ShellRunOutcome outcome =
          ShellRunOutcome::Terminated{*code, readCaptured(stdoutPath), readCaptured(stderrPath)};
      command_files::removeFolder(*folder);
      return outcome;
    }
    sleepSeconds(pollInterval > 0 ? pollInterval : 0.1);
  }
}

std::string ShellUtils::commandFileData(std::string_view command) {
  std::string data(command);
  if (data.empty() || data.back() != '\n')
    data += '\n';
  return data;
}

std::string ShellUtils::shellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  quoted += "'";
  return quoted;
}

std::string ShellUtils::terminalRunScript(const std::filesystem::path& commandPath,
                                          const std::filesystem::path& exitCodePath,
                                          const std::filesystem::path& stdoutPath,
                                          const std::filesystem::path& stderrPath) {
  std::string script;
  script += "#!/bin/bash\n";
  script += "set +e\n";
  script += "# Clears the screen and scroll-back, so the window starts with the command's own output.\n";
  script += "printf '\\033[3J\\033[H\\033[2J'\n";
  script += "export BASH_SILENCE_DEPRECATION_WARNING=1\n";
  script += "cd \"$HOME\" 2>/dev/null || cd / 2>/dev/null || true\n";
  script +=
      "# -s reads the command from standard input with the same parser as bash -l -c, matching the "
      "headless\n";
  script += "# run, where script-file mode can diverge for some inputs.\n";
  script += "exec 3> >(exec tee -- " + shellQuoted(stdoutPath.string()) + ")\n";
  script += "OUT_COPY=$!\n";
  script += "exec 4> >(exec tee -- " + shellQuoted(stderrPath.string()) + " >&2)\n";
  script += "ERR_COPY=$!\n";
  script +=
      "/usr/bin/setsid /bin/bash -l -s < " + shellQuoted(commandPath.string()) + " >&3 2>&4 3>&- 4>&- &\n";
  script += "CHILD_PID=$!\n";
  script += "exec 3>&- 4>&-\n";
  script += "# Closing the window ends the command too, although it runs in a session of its own.\n";
  script += "trap 'kill -KILL -- \"-$CHILD_PID\" 2>/dev/null; exit 129' HUP\n";
  script += "wait \"$CHILD_PID\"\n";
  script += "EC=$?\n";
  script +=
      "# The copies end once everything the command started has closed its output; only then is the code\n";
  script += "# written, so no output is missing when it is read.\n";
  script += "wait \"$OUT_COPY\" \"$ERR_COPY\"\n";
  script += "# Written under another name and renamed, so the code is whole once the file is there.\n";
  script += "printf '%d' \"$EC\" > " + shellQuoted(exitCodePath.string() + ".part") + " && mv -f -- " +
            shellQuoted(exitCodePath.string() + ".part") + " " + shellQuoted(exitCodePath.string()) + "\n";
  script += "if [ -x /bin/zsh ]; then exec /bin/zsh -l; else exec /bin/bash -l; fi\n";
  return script;
}

ShellUtils::TerminalLaunchResult ShellUtils::openTerminalTab(platform::TerminalHost& host,
                                                             const std::filesystem::path& folderPath,
                                                             const std::string& scriptName,
                                                             const std::string& title) {
  auto result = host.open(folderPath, scriptName, title);
  if (!result && result.error().message.empty())
    return orvanta::Error{"Could not launch elevated AI agent Terminal session.", result.error().code};
  return result;
}

bool ShellUtils::showTerminalWindow(platform::TerminalHost& host, std::int64_t windowID) {
  return host.show(windowID);
}

bool ShellUtils::hideTerminalWindow(platform::TerminalHost& host, std::int64_t windowID) {
  return host.hide(windowID);
}

bool ShellUtils::hideTerminal(platform::TerminalHost& host,
                              const std::string& title,
                              std::optional<std::int64_t> windowID) {
  if (windowID && hideTerminalWindow(host, *windowID)) {
    Logging::shared().logger().info(kShellUtilsComponent,
                                    "Hid Terminal window " + std::to_string(*windowID) + ".");
    return true;
  }
  Logging::shared().logger().warning(
      kShellUtilsComponent, "Failed to hide Terminal tab (title: " + title +
                                ", windowID: " + (windowID ? std::to_string(*windowID) : "nil") + ").");
  return false;
}

bool ShellUtils::isProcessRunning(std::int32_t pid) {
  return platform::processIsAlive(pid);
}

int ShellUtils::openForWriting(const std::filesystem::path& path, std::string& error) {
  return command_files::openForWriting(path, error);
}

std::optional<std::int64_t> ShellUtils::parseWindowID(const std::optional<std::string>& text) {
  if (!text)
    return std::nullopt;
  return command_files::parseDecimal(*text);
}

}  // namespace orvanta
