#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/expected.h"

// Starting programs from argument vectors: no shell ever sees an argument. Every child gets /dev/null as its
// standard input unless told otherwise and inherits no descriptor of ours beyond 0, 1 and 2.
namespace platform {

struct SpawnOptions {
  // Descriptors the child gets as 0, 1 and 2; -1 means /dev/null.
  int standardInput = -1;
  int standardOutput = -1;
  int standardError = -1;
  std::optional<std::filesystem::path> workingDirectory;
  // The child leads a session (and so a process group) of its own, so that stopping it reaches everything it
  // starts and a terminal signal meant for us does not reach it.
  bool newSession = true;
  // Looks the program up in PATH when argv[0] has no slash.
  bool searchPath = false;
};

// Starts argv[0] with the arguments. Gives the process id, or the system's text for why it could not start.
orvanta::Expected<pid_t> spawnProcess(const std::vector<std::string>& argv, const SpawnOptions& options);

// Waits for a child of ours; gives its exit status, 128 + the signal when a signal ended it, or none when it
// is not our child. Retries on interruption.
std::optional<int> waitForExit(pid_t pid);

// Reaps the child if it has ended; gives its status as waitForExit does, none while it runs.
std::optional<int> reapIfExited(pid_t pid);

// Has a thread of its own wait for the child, so that it never lingers as a zombie.
void reapInBackground(pid_t pid);

struct ProcessOutput {
  std::optional<int> exitStatus;  // none when it could not start
  std::string standardOutput;
  std::string error;  // why it could not start
};

// Runs a program to its end and gives its standard output; standard error goes to /dev/null.
ProcessOutput runProcess(const std::vector<std::string>& argv, bool searchPath = true);

// Whether a process with this id exists and has not ended (a zombie counts as ended). False for ids below 1.
bool processIsAlive(pid_t pid);

// The start time of the process in clock ticks since boot (field 22 of /proc/<pid>/stat); with the id it
// names one process even after ids are reused. None when there is no such process.
std::optional<unsigned long long> processStartTime(pid_t pid);

// Stops a process group: SIGTERM to the group, then SIGKILL `grace` later when any member is still there.
void stopProcessGroup(pid_t groupID, double graceSeconds);

// Whether any process of this group is still alive (zombies do not count).
bool processGroupIsAlive(pid_t groupID);

}  // namespace platform
