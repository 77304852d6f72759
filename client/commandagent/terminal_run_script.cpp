#include "client/commandagent/terminal_run_script.h"

#include "client/commandagent/shell_utils.h"

namespace orvanta {

std::string makeTerminalRunScript(const std::filesystem::path& commandPath,
                                  const std::filesystem::path& exitCodePath,
                                  const std::filesystem::path& pidPath,
                                  const std::filesystem::path& cancelPath,
                                  const std::filesystem::path& stdoutPath,
                                  const std::filesystem::path& stderrPath) {
  auto q = [](const std::filesystem::path& path) { return ShellUtils::shellQuoted(path.string()); };
  std::string script;
  script += "#!/bin/bash\n";
  script += "set +e\n";
  script += "printf '\\033[3J\\033[H\\033[2J'\n";
  script += "export BASH_SILENCE_DEPRECATION_WARNING=1\n";
  script += "cd \"$HOME\" 2>/dev/null || cd / 2>/dev/null || true\n";
  script += "CANCEL_FILE=" + q(cancelPath) + "\n";
  script += "# The command leads a process group of its own: stopping the group reaches all it started.\n";
  script += "stop_command_tree() {\n";
  script += "  local root_pid=\"$1\"\n";
  script += "  [ -n \"$root_pid\" ] || return 0\n";
  script += "  kill -TERM -- \"-$root_pid\" 2>/dev/null\n";
  script += "  sleep 0.2\n";
  script += "  kill -KILL -- \"-$root_pid\" 2>/dev/null\n";
  script += "}\n";
  script += "exec 3> >(exec tee -- " + q(stdoutPath) + ")\n";
  script += "OUT_COPY=$!\n";
  script += "exec 4> >(exec tee -- " + q(stderrPath) + " >&2)\n";
  script += "ERR_COPY=$!\n";
  script += "/usr/bin/setsid /bin/bash -l -s < " + q(commandPath) + " >&3 2>&4 3>&- 4>&- &\n";
  script += "CHILD_PID=$!\n";
  script += "exec 3>&- 4>&-\n";
  script += "# Closing the window ends the command too.\n";
  script += "trap 'stop_command_tree \"$CHILD_PID\"; exit 129' HUP\n";
  script += "printf '%d' \"$CHILD_PID\" > " + q(pidPath) + "\n";
  script += "EC=0\n";
  script += "while kill -0 \"$CHILD_PID\" 2>/dev/null; do\n";
  script += "  if [ -e \"$CANCEL_FILE\" ]; then\n";
  script += "    stop_command_tree \"$CHILD_PID\"\n";
  script += "    EC=124\n";
  script += "    break\n";
  script += "  fi\n";
  script += "  sleep 0.2\n";
  script += "done\n";
  script += "if [ \"$EC\" -eq 0 ]; then\n";
  script += "  wait \"$CHILD_PID\"\n";
  script += "  EC=$?\n";
  script += "fi\n";
  script +=
      "# The copies end once everything the command started has closed its output; only then is the code\n";
  script += "# written, so no output is missing when it is read.\n";
  script += "wait \"$OUT_COPY\" \"$ERR_COPY\"\n";
  script += "# Written under another name and renamed, so the code is whole once the file is there.\n";
  script += "printf '%d' \"$EC\" > " + ShellUtils::shellQuoted(exitCodePath.string() + ".part") +
            " && mv -f -- " + ShellUtils::shellQuoted(exitCodePath.string() + ".part") + " " +
            q(exitCodePath) + "\n";
  script += "if [ -x /bin/zsh ]; then exec /bin/zsh -l; else exec /bin/bash -l; fi\n";
  return script;
}

}  // namespace orvanta
