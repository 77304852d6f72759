#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/commandagent/shell_run_outcome.h"
#include "platform/terminal/terminal_host.h"

namespace orvanta {

// Starting local processes and running scripts in terminal windows. Processes start from argument vectors,
// each in a session of its own, with /dev/null as standard input and no descriptor of ours. Every operation
// blocks the calling thread until it is done and keeps no state; any number may run at once.
class ShellUtils final {
 public:
  ShellUtils() = delete;

  using TerminalLaunchResult = orvanta::Expected<std::int64_t>;

  // Standard output of the program (standard error is not captured), none when it is not valid UTF-8. A
  // program that cannot start gives an empty text at once.
  static std::optional<std::string> runAndReadOutput(const std::string& path,
                                                     const std::vector<std::string>& arguments);
  // Runs the program with its output captured in files of a private folder "orvanta-shell-cap-…", waiting
  // without a time limit; the folder is removed before it returns.
  static ShellRunOutcome runCapturingOutput(const std::string& path,
                                            const std::vector<std::string>& arguments);
  // Starts the program and returns at once; a failure to start is ignored. The child is reaped when it ends.
  static void launch(const std::string& path, const std::vector<std::string>& arguments);
  // Runs the command in a new terminal window through the wrapper script of a private folder "orvanta-rc-…"
  // and waits for its exit-code file, at most `timeLimit` seconds, looking every `pollInterval` seconds. The
  // folder is removed before it returns; after a time-out the command and its window keep running.
  static ShellRunOutcome runInTerminal(platform::TerminalHost& host,
                                       const std::string& command,
                                       double timeLimit,
                                       double pollInterval);

  // The command as UTF-8 with a line feed at its end (an empty command gives one line feed).
  static std::string commandFileData(std::string_view command);
  // The single-quoted shell word for the text, each ' written as '\''.
  static std::string shellQuoted(std::string_view text);
  // The wrapper that runInTerminal writes as "run.sh"; every path is in its quoted form.
  static std::string terminalRunScript(const std::filesystem::path& commandPath,
                                       const std::filesystem::path& exitCodePath,
                                       const std::filesystem::path& stdoutPath,
                                       const std::filesystem::path& stderrPath);

  // Opens a window running ./`scriptName` in `folderPath` under `title`. A failure without a reason gets
  // "Could not launch elevated AI agent Terminal session.".
  static TerminalLaunchResult openTerminalTab(platform::TerminalHost& host,
                                              const std::filesystem::path& folderPath,
                                              const std::string& scriptName,
                                              const std::string& title);
  static bool showTerminalWindow(platform::TerminalHost& host, std::int64_t windowID);
  static bool hideTerminalWindow(platform::TerminalHost& host, std::int64_t windowID);
  // Hides the window and logs the outcome; nothing is tried without a window id.
  static bool hideTerminal(platform::TerminalHost& host,
                           const std::string& title,
                           std::optional<std::int64_t> windowID);

  // Whether the process exists and has not ended; false for ids below 1.
  static bool isProcessRunning(std::int32_t pid);
  // Opens (creating, 0600) for writing at the start, never through a link; -1 with `error` set.
  static int openForWriting(const std::filesystem::path& path, std::string& error);
  // The trimmed text as a signed decimal number; none when absent or not a number.
  static std::optional<std::int64_t> parseWindowID(const std::optional<std::string>& text);
};

}  // namespace orvanta
