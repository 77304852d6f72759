#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/ipc/bus.h"

namespace kestrix {

// Who may use the recorder: a process of our own user and, once the support client is installed, only the
// client's executable.
class CallerCheck {
 public:
  using ExecutableOf = std::function<std::optional<std::filesystem::path>(pid_t)>;

  // `clientExecutable` empty: any process of our user.
  CallerCheck(uid_t uid, std::optional<std::filesystem::path> clientExecutable, ExecutableOf executableOf);
  // Our user; the client beside our own executable ("Orvanta") when it is there.
  static CallerCheck forThisProcess();
  // The executable of a process (/proc/<pid>/exe).
  static std::optional<std::filesystem::path> processExecutable(pid_t pid);

  // Nothing when the caller may be served, else why not.
  std::optional<std::string> refusal(const std::optional<platform::ipc::PeerCredentials>& caller) const;

 private:
  uid_t uid_;
  std::optional<std::filesystem::path> clientExecutable_;
  ExecutableOf executableOf_;
};

}  // namespace kestrix
