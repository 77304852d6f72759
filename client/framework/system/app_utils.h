#pragma once

#include <sys/types.h>

#include <filesystem>

namespace orvanta {

struct AppUtils final {
  // Asks every other running copy of this program to end (SIGTERM). A copy is a process of the same user
  // whose executable is exactly this one's (/proc/<pid>/exe); this process is never one, and a process whose
  // executable or user cannot be read never matches. True when no copy had to be ended; the caller starts
  // over after a pause when it gets false.
  static bool terminateOtherInstances();
  // The same for the copies of `executable` that run as `user`, sparing `self`.
  static bool terminateOtherInstances(const std::filesystem::path& executable, pid_t self, uid_t user);
};

}  // namespace orvanta
