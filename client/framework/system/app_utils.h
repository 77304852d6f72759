#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>

namespace orvanta {

struct AppUtils final {
  // Asks every other running copy of this program that runs as a regular application to end (SIGTERM). A copy
  // is a process of the same user whose executable is exactly this one's (/proc/<pid>/exe), started for the same
  // X display (DISPLAY); this process is never one, and a process whose executable, user or environment cannot
  // be read never matches. A copy that published
  // the accessory policy (a hidden copy the agent started for an unattended session) is left alone. True when
  // no copy had to be ended; the caller starts over after a pause when it gets false.
  static bool terminateOtherInstances();
  // The same for the copies of `executable` that run as `user`, sparing `self` and the copies whose mark in
  // `marks` says accessory.
  static bool terminateOtherInstances(const std::filesystem::path& executable,
                                      pid_t self,
                                      uid_t user,
                                      const std::optional<std::filesystem::path>& marks = std::nullopt);

  // Tells other copies whether this one runs as an accessory (no task-bar entry, no window of its own) or as
  // a regular application, through a mark named after the process in the private marks folder. A mark
  // names the process's start time too, so a mark left by a copy that died never covers a new process with
  // the same id.
  static void publishActivationPolicy(bool accessory);
  static void publishActivationPolicy(bool accessory, const std::filesystem::path& marks, pid_t self);
  // $XDG_RUNTIME_DIR/orvanta-instances when the runtime folder is this user's and nobody else's; none
  // otherwise (then every copy counts as a regular one).
  static std::optional<std::filesystem::path> activationMarksFolder();
  // Whether `pid` published the accessory policy in `marks`.
  static bool runsAsAccessory(const std::filesystem::path& marks, pid_t pid);
};

}  // namespace orvanta
