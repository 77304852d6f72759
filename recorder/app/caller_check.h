#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ipc/bus.h"
#include "platform/ipc/caller_pins.h"

namespace kestrix {

// Who may use the recorder: a process of our own user and, once the support client is installed, only the
// client's executable. A caller is judged by what it was at its first call, kept for the life of its bus name
// (platform::ipc::CallerPins says what that promises and what it cannot).
class CallerCheck {
 public:
  using ExecutableOf = std::function<std::optional<std::filesystem::path>(pid_t)>;

  // `clientExecutable` empty: any process of our user.
  CallerCheck(uid_t uid, std::optional<std::filesystem::path> clientExecutable, ExecutableOf executableOf);
  // Our user; the client beside our own executable ("Orvanta") when it is there.
  static CallerCheck forThisProcess();
  // The executable of a process (/proc/<pid>/exe).
  static std::optional<std::filesystem::path> processExecutable(pid_t pid);

  // Nothing when the caller may be served, else why not. `sender` is the caller's unique name; `caller` asks
  // the bus about it, at the name's first call only.
  std::optional<std::string> refusal(const std::string& sender,
                                     const platform::ipc::CallerPins::AskCredentials& caller) const;
  // The name left the bus.
  void forget(const std::string& sender) const;

 private:
  uid_t uid_;
  std::optional<std::filesystem::path> clientExecutable_;
  // Shared by the copies of a check.
  std::shared_ptr<platform::ipc::CallerPins> pins_;
};

}  // namespace kestrix
