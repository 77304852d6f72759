#include <gtest/gtest.h>

#include "client/commandagent/elevated_session_script.h"
#include "client/commandagent/shell_utils.h"
#include "client/commandagent/terminal_run_script.h"

// The generated scripts as whole texts: a path with a single quote in it must stay one word everywhere.
namespace orvanta {
namespace {

TEST(ScriptsGoldenTest, CommandWrapperWithCancelFile) {
  const std::filesystem::path f = "/run/user/1000/orvanta-ai-agent-terminal-it's";
  EXPECT_EQ(makeTerminalRunScript(f / "cmd.txt", f / "exit.code", f / "cmd.pid", f / "cancel",
                                  f / "stdout.txt", f / "stderr.txt"),
            R"golden(#!/bin/bash
set +e
printf '\033[3J\033[H\033[2J'
export BASH_SILENCE_DEPRECATION_WARNING=1
cd "$HOME" 2>/dev/null || cd / 2>/dev/null || true
CANCEL_FILE='/run/user/1000/orvanta-ai-agent-terminal-it'\''s/cancel'
# The command leads a process group of its own: stopping the group reaches all it started.
stop_command_tree() {
  local root_pid="$1"
  [ -n "$root_pid" ] || return 0
  kill -TERM -- "-$root_pid" 2>/dev/null
  sleep 0.2
  kill -KILL -- "-$root_pid" 2>/dev/null
}
exec 3> >(exec tee -- '/run/user/1000/orvanta-ai-agent-terminal-it'\''s/stdout.txt')
OUT_COPY=$!
exec 4> >(exec tee -- '/run/user/1000/orvanta-ai-agent-terminal-it'\''s/stderr.txt' >&2)
ERR_COPY=$!
/usr/bin/setsid /bin/bash -l -s < '/run/user/1000/orvanta-ai-agent-terminal-it'\''s/cmd.txt' >&3 2>&4 3>&- 4>&- &
CHILD_PID=$!
exec 3>&- 4>&-
# Closing the window ends the command too.
trap 'stop_command_tree "$CHILD_PID"; exit 129' HUP
printf '%d' "$CHILD_PID" > '/run/user/1000/orvanta-ai-agent-terminal-it'\''s/cmd.pid'
EC=0
while kill -0 "$CHILD_PID" 2>/dev/null; do
  if [ -e "$CANCEL_FILE" ]; then
    stop_command_tree "$CHILD_PID"
    EC=124
    break
  fi
  sleep 0.2
done
if [ "$EC" -eq 0 ]; then
  wait "$CHILD_PID"
  EC=$?
fi
# The copies end once everything the command started has closed its output; only then is the code
# written, so no output is missing when it is read.
wait "$OUT_COPY" "$ERR_COPY"
# Written under another name and renamed, so the code is whole once the file is there.
printf '%d' "$EC" > '/run/user/1000/orvanta-ai-agent-terminal-it'\''s/exit.code.part' && mv -f -- '/run/user/1000/orvanta-ai-agent-terminal-it'\''s/exit.code.part' '/run/user/1000/orvanta-ai-agent-terminal-it'\''s/exit.code'
if [ -x /bin/zsh ]; then exec /bin/zsh -l; else exec /bin/bash -l; fi
)golden");
}

TEST(ScriptsGoldenTest, RemoteRunWrapper) {
  const std::filesystem::path f = "/tmp/orvanta-rc-Q";
  EXPECT_EQ(ShellUtils::terminalRunScript(f / "cmd.txt", f / "exit.code", f / "stdout.cap", f / "stderr.cap"),
            R"golden(#!/bin/bash
set +e
# Clears the screen and scroll-back, so the window starts with the command's own output.
printf '\033[3J\033[H\033[2J'
export BASH_SILENCE_DEPRECATION_WARNING=1
cd "$HOME" 2>/dev/null || cd / 2>/dev/null || true
# -s reads the command from standard input with the same parser as bash -l -c, matching the headless
# run, where script-file mode can diverge for some inputs.
exec 3> >(exec tee -- '/tmp/orvanta-rc-Q/stdout.cap')
OUT_COPY=$!
exec 4> >(exec tee -- '/tmp/orvanta-rc-Q/stderr.cap' >&2)
ERR_COPY=$!
/usr/bin/setsid /bin/bash -l -s < '/tmp/orvanta-rc-Q/cmd.txt' >&3 2>&4 3>&- 4>&- &
CHILD_PID=$!
exec 3>&- 4>&-
# Closing the window ends the command too, although it runs in a session of its own.
trap 'kill -KILL -- "-$CHILD_PID" 2>/dev/null; exit 129' HUP
wait "$CHILD_PID"
EC=$?
# The copies end once everything the command started has closed its output; only then is the code
# written, so no output is missing when it is read.
wait "$OUT_COPY" "$ERR_COPY"
# Written under another name and renamed, so the code is whole once the file is there.
printf '%d' "$EC" > '/tmp/orvanta-rc-Q/exit.code.part' && mv -f -- '/tmp/orvanta-rc-Q/exit.code.part' '/tmp/orvanta-rc-Q/exit.code'
if [ -x /bin/zsh ]; then exec /bin/zsh -l; else exec /bin/bash -l; fi
)golden");
}

TEST(ScriptsGoldenTest, ElevatedSessionScript) {
  EXPECT_EQ(makeElevatedSessionScript("/run/user/1000/orvanta-ai-agent-admin-AbC123", "/usr/bin/sudo", 4242,
                                      987654),
            R"golden(#!/bin/bash
set +e
SESSION_DIR='/run/user/1000/orvanta-ai-agent-admin-AbC123'
printf '%d' "$$" > "$SESSION_DIR/runner.pid"
printf '\033[3J\033[H\033[2J'
export BASH_SILENCE_DEPRECATION_WARNING=1
echo "Orvanta AI Agent needs administrator access."
echo "Enter your password when sudo prompts below."
# sudo's standard error is shown and copied; the copy runs in this shell, so it can be waited for.
exec 3> >(exec tee "$SESSION_DIR/session.stderr" >&2)
STDERR_COPY=$!
'/usr/bin/sudo' /bin/bash --noprofile --norc 2>&3 3>&- <<'ORVANTA_ROOT_SCRIPT'
set +e
# Every file this loop writes is removed first and created exclusively (noclobber), so a link placed
# at its name is never written through.
set -C
umask 022
SESSION_DIR='/run/user/1000/orvanta-ai-agent-admin-AbC123'
QUEUE_DIR="$SESSION_DIR/queue"
RUNNING_DIR="$SESSION_DIR/running"
STOP_FILE="$SESSION_DIR/stop"
READY_FILE="$SESSION_DIR/ready"
CLIENT_PID=4242
CLIENT_START=987654
private_folder() {
  [ -d "$1" ] && [ ! -L "$1" ] && [ "$(stat -c '%u %a' -- "$1" 2>/dev/null)" = "$SUDO_UID 700" ]
}
if [ -z "$SUDO_UID" ] || ! private_folder "$SESSION_DIR" || ! private_folder "$QUEUE_DIR" ||
    ! private_folder "$RUNNING_DIR"; then
  echo "The session folder is not a private folder of the user who started the session." >&2
  exit 1
fi
# Nothing this loop writes from here on is for the user. Its error output is the copy's pipe, whose
# reader goes with the window; a message written then would end the loop before it stops its job.
exec 2>/dev/null
put_file() {
  rm -f -- "$1" && { printf '%s' "$2" > "$1"; } 2>/dev/null
}
# The client is the process of that id with that start time; ids can be reused.
client_alive() {
  local line rest
  { read -r line < "/proc/$CLIENT_PID/stat"; } 2>/dev/null || return 1
  rest=${line##*) }
  set -f
  set -- $rest
  set +f
  [ "$1" != Z ] && [ "${20}" = "$CLIENT_START" ]
}
stop_job() {
  kill -TERM -- "-$1" 2>/dev/null
  sleep 0.2
  kill -KILL -- "-$1" 2>/dev/null
}
# A job never outlives this loop: when the terminal goes, the job's group is stopped too.
CHILD_PID=""
trap '[ -n "$CHILD_PID" ] && kill -KILL -- "-$CHILD_PID" 2>/dev/null; exit 129' HUP TERM
put_file "$SESSION_DIR/root.pid" "$$"
put_file "$READY_FILE" ""
while [ ! -e "$STOP_FILE" ] && [ -d "$SESSION_DIR" ] && client_alive; do
  JOB_FILE=""
  for CANDIDATE in "$QUEUE_DIR"/*.job; do
    if [ -e "$CANDIDATE" ]; then JOB_FILE=$CANDIDATE; break; fi
  done
  if [ -z "$JOB_FILE" ]; then sleep 0.2; continue; fi
  JOB=${JOB_FILE##*/}
  JOB=${JOB%.job}
  case "$JOB" in
    "" | *[!A-Za-z0-9-]*) rm -f -- "$JOB_FILE"; continue ;;
  esac
  mv -f -- "$JOB_FILE" "$RUNNING_DIR/$JOB.job" 2>/dev/null || continue
  BASE="$SESSION_DIR/$JOB"
  # A cancel file already there was written for this job before it started: the job does not run.
  rm -f -- "$BASE.stdout" "$BASE.stderr" "$BASE.pid"
  if ! { exec 3>"$BASE.stdout" 4>"$BASE.stderr"; } 2>/dev/null; then
    exec 3>&- 4>&-
    EC=127
  elif [ -e "$BASE.cancel" ]; then
    printf 'Command cancelled or timed out.\n' >&4
    EC=124
  elif [ ! -f "$BASE.cmd" ]; then
    printf 'Command file missing.\n' >&4
    EC=127
  else
    ( umask 077; exec /usr/bin/setsid /bin/bash -l -s < "$BASE.cmd" >&3 2>&4 3>&- 4>&- ) &
    CHILD_PID=$!
    put_file "$BASE.pid" "$CHILD_PID"
    EC=0
    while kill -0 "$CHILD_PID" 2>/dev/null; do
      # Stopped on its cancel file, and also when the client or the folder is gone.
      if [ -e "$BASE.cancel" ] || [ ! -d "$SESSION_DIR" ] || ! client_alive; then
        stop_job "$CHILD_PID"
        printf 'Command cancelled or timed out.\n' >&4
        EC=124
        break
      fi
      sleep 0.2
    done
    if [ "$EC" -eq 0 ]; then
      wait "$CHILD_PID"
      EC=$?
    else
      wait "$CHILD_PID" 2>/dev/null
    fi
  fi
  exec 3>&- 4>&-
  CHILD_PID=""
  put_file "$BASE.exit" "$EC"
  put_file "$BASE.done" ""
  rm -f -- "$RUNNING_DIR/$JOB.job" "$BASE.cancel" "$BASE.pid"
done
ORVANTA_ROOT_SCRIPT
EC=$?
# The copy of sudo's standard error is complete before the exit status says that the session ended.
exec 3>&-
wait "$STDERR_COPY"
printf '%d' "$EC" > '/run/user/1000/orvanta-ai-agent-admin-AbC123'/session.exit
echo "Orvanta admin AI agent session ended."
)golden");
}

TEST(ScriptsGoldenTest, EveryPathIsOneQuotedWord) {
  const std::string folder = "/tmp/a'b \"c\" $(x)";
  auto script = makeElevatedSessionScript(folder, "/opt/my sudo", 1, 2);
  EXPECT_NE(script.find("SESSION_DIR='/tmp/a'\\''b \"c\" $(x)'\n"), std::string::npos);
  EXPECT_NE(script.find("'/opt/my sudo' /bin/bash --noprofile --norc"), std::string::npos);
  EXPECT_EQ(script.find(folder), std::string::npos);
}

}  // namespace
}  // namespace orvanta
