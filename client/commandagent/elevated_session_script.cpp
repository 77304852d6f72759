#include "client/commandagent/elevated_session_script.h"

#include "client/commandagent/shell_utils.h"

namespace orvanta {

std::string makeElevatedSessionScript(const std::filesystem::path& sessionFolder,
                                      const std::string& sudoPath,
                                      pid_t clientPID,
                                      unsigned long long clientStartTime) {
  const std::string folder = ShellUtils::shellQuoted(sessionFolder.string());
  std::string s;
  s += "#!/bin/bash\n";
  s += "set +e\n";
  s += "SESSION_DIR=" + folder + "\n";
  s += "printf '%d' \"$$\" > \"$SESSION_DIR/runner.pid\"\n";
  s += "printf '\\033[3J\\033[H\\033[2J'\n";
  s += "export BASH_SILENCE_DEPRECATION_WARNING=1\n";
  s += "echo \"Orvanta AI Agent needs administrator access.\"\n";
  s += "echo \"Enter your password when sudo prompts below.\"\n";
  s += "# sudo's standard error is shown and copied; the copy runs in this shell, so it can be waited for.\n";
  s += "exec 3> >(exec tee \"$SESSION_DIR/session.stderr\" >&2)\n";
  s += "STDERR_COPY=$!\n";
  s +=
      ShellUtils::shellQuoted(sudoPath) + " /bin/bash --noprofile --norc 2>&3 3>&- <<'ORVANTA_ROOT_SCRIPT'\n";
  // The root loop.
  s += "set +e\n";
  s += "# Every file this loop writes is removed first and created exclusively (noclobber), so a link "
       "placed\n";
  s += "# at its name is never written through.\n";
  s += "set -C\n";
  s += "umask 022\n";
  s += "SESSION_DIR=" + folder + "\n";
  s += "QUEUE_DIR=\"$SESSION_DIR/queue\"\n";
  s += "RUNNING_DIR=\"$SESSION_DIR/running\"\n";
  s += "STOP_FILE=\"$SESSION_DIR/stop\"\n";
  s += "READY_FILE=\"$SESSION_DIR/ready\"\n";
  s += "CLIENT_PID=" + std::to_string(clientPID) + "\n";
  s += "CLIENT_START=" + std::to_string(clientStartTime) + "\n";
  s += "private_folder() {\n";
  s += "  [ -d \"$1\" ] && [ ! -L \"$1\" ] && [ \"$(stat -c '%u %a' -- \"$1\" 2>/dev/null)\" = \"$SUDO_UID "
       "700\" ]\n";
  s += "}\n";
  s += "if [ -z \"$SUDO_UID\" ] || ! private_folder \"$SESSION_DIR\" || ! private_folder \"$QUEUE_DIR\" ||\n";
  s += "    ! private_folder \"$RUNNING_DIR\"; then\n";
  s += "  echo \"The session folder is not a private folder of the user who started the session.\" >&2\n";
  s += "  exit 1\n";
  s += "fi\n";
  s +=
      "# Nothing this loop writes from here on is for the user. Its error output is the copy's pipe, whose\n";
  s += "# reader goes with the window; a message written then would end the loop before it stops its job.\n";
  s += "exec 2>/dev/null\n";
  s += "put_file() {\n";
  s += "  rm -f -- \"$1\" && { printf '%s' \"$2\" > \"$1\"; } 2>/dev/null\n";
  s += "}\n";
  s += "# The client is the process of that id with that start time; ids can be reused.\n";
  s += "client_alive() {\n";
  s += "  local line rest\n";
  s += "  { read -r line < \"/proc/$CLIENT_PID/stat\"; } 2>/dev/null || return 1\n";
  s += "  rest=${line##*) }\n";
  s += "  set -f\n";
  s += "  set -- $rest\n";
  s += "  set +f\n";
  s += "  [ \"$1\" != Z ] && [ \"${20}\" = \"$CLIENT_START\" ]\n";
  s += "}\n";
  s += "stop_job() {\n";
  s += "  kill -TERM -- \"-$1\" 2>/dev/null\n";
  s += "  sleep 0.2\n";
  s += "  kill -KILL -- \"-$1\" 2>/dev/null\n";
  s += "}\n";
  s += "# A job never outlives this loop: when the terminal goes, the job's group is stopped too.\n";
  s += "CHILD_PID=\"\"\n";
  s += "trap '[ -n \"$CHILD_PID\" ] && kill -KILL -- \"-$CHILD_PID\" 2>/dev/null; exit 129' HUP TERM\n";
  s += "put_file \"$SESSION_DIR/root.pid\" \"$$\"\n";
  s += "put_file \"$READY_FILE\" \"\"\n";
  s += "while [ ! -e \"$STOP_FILE\" ] && [ -d \"$SESSION_DIR\" ] && client_alive; do\n";
  s += "  JOB_FILE=\"\"\n";
  s += "  for CANDIDATE in \"$QUEUE_DIR\"/*.job; do\n";
  s += "    if [ -e \"$CANDIDATE\" ]; then JOB_FILE=$CANDIDATE; break; fi\n";
  s += "  done\n";
  s += "  if [ -z \"$JOB_FILE\" ]; then sleep 0.2; continue; fi\n";
  s += "  JOB=${JOB_FILE##*/}\n";
  s += "  JOB=${JOB%.job}\n";
  s += "  case \"$JOB\" in\n";
  s += "    \"\" | *[!A-Za-z0-9-]*) rm -f -- \"$JOB_FILE\"; continue ;;\n";
  s += "  esac\n";
  s += "  mv -f -- \"$JOB_FILE\" \"$RUNNING_DIR/$JOB.job\" 2>/dev/null || continue\n";
  s += "  BASE=\"$SESSION_DIR/$JOB\"\n";
  s += "  # A cancel file already there was written for this job before it started: the job does not run.\n";
  s += "  rm -f -- \"$BASE.stdout\" \"$BASE.stderr\" \"$BASE.pid\"\n";
  s += "  if ! { exec 3>\"$BASE.stdout\" 4>\"$BASE.stderr\"; } 2>/dev/null; then\n";
  s += "    exec 3>&- 4>&-\n";
  s += "    EC=127\n";
  s += "  elif [ -e \"$BASE.cancel\" ]; then\n";
  s += "    printf 'Command cancelled or timed out.\\n' >&4\n";
  s += "    EC=124\n";
  s += "  elif [ ! -f \"$BASE.cmd\" ]; then\n";
  s += "    printf 'Command file missing.\\n' >&4\n";
  s += "    EC=127\n";
  s += "  else\n";
  s += "    ( umask 077; exec /usr/bin/setsid /bin/bash -l -s < \"$BASE.cmd\" >&3 2>&4 3>&- 4>&- ) &\n";
  s += "    CHILD_PID=$!\n";
  s += "    put_file \"$BASE.pid\" \"$CHILD_PID\"\n";
  s += "    EC=0\n";
  s += "    while kill -0 \"$CHILD_PID\" 2>/dev/null; do\n";
  s += "      # Stopped on its cancel file, and also when the client or the folder is gone.\n";
  s += "      if [ -e \"$BASE.cancel\" ] || [ ! -d \"$SESSION_DIR\" ] || ! client_alive; then\n";
  s += "        stop_job \"$CHILD_PID\"\n";
  s += "        printf 'Command cancelled or timed out.\\n' >&4\n";
  s += "        EC=124\n";
  s += "        break\n";
  s += "      fi\n";
  s += "      sleep 0.2\n";
  s += "    done\n";
  s += "    if [ \"$EC\" -eq 0 ]; then\n";
  s += "      wait \"$CHILD_PID\"\n";
  s += "      EC=$?\n";
  s += "    else\n";
  s += "      wait \"$CHILD_PID\" 2>/dev/null\n";
  s += "    fi\n";
  s += "  fi\n";
  s += "  exec 3>&- 4>&-\n";
  s += "  CHILD_PID=\"\"\n";
  s += "  put_file \"$BASE.exit\" \"$EC\"\n";
  s += "  put_file \"$BASE.done\" \"\"\n";
  s += "  rm -f -- \"$RUNNING_DIR/$JOB.job\" \"$BASE.cancel\" \"$BASE.pid\"\n";
  s += "done\n";
  s += "ORVANTA_ROOT_SCRIPT\n";
  s += "EC=$?\n";
  s +=
      "# The copy of sudo's standard error is complete before the exit status says that the session ended.\n";
  s += "exec 3>&-\n";
  s += "wait \"$STDERR_COPY\"\n";
  s += "printf '%d' \"$EC\" > " + folder + "/session.exit\n";
  s += "echo \"Orvanta admin AI agent session ended.\"\n";
  return s;
}

}  // namespace orvanta
