#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/ipc/bus.h"

namespace platform::ipc {

// Who is behind a bus connection, as it was when the connection first sent us something.
struct PinnedCaller final {
  PeerCredentials credentials;
  // The program its process ran then; nothing when it could not be read.
  std::optional<std::filesystem::path> executable;
};

// Pins each caller's identity for the life of its unique name: read once, at the first message from the name
// (the bus's credentials then, and the executable of their process read at that moment), and kept until the
// name leaves the bus. A later exec of the process holding the connection, another process that shares the
// connection, or a new process given the same number cannot change what the name is taken for.
//
// What it promises: the first message of a name came from a connection whose process (the one the bus names)
// ran that program at that moment, as our user or not. What it cannot promise: a process of our user can
// hand a connection it opened to a process it starts with the genuine program before sending anything, or
// trace the genuine program once it runs; a process of our own user with those powers is beyond any check of
// this kind, which keeps out other users and programs of ours that call as themselves. Debian 12's
// dbus-daemon gives no pidfd of the caller (only its number), so a number reused between the connection's
// start and its first message is not caught either.
class CallerPins final {
 public:
  using ExecutableOf = std::function<std::optional<std::filesystem::path>(pid_t)>;

  explicit CallerPins(ExecutableOf executableOf = processExecutable);

  using AskCredentials = std::function<std::optional<PeerCredentials>()>;

  // The pinned identity of `sender` (a unique name). The first call for a name asks for its credentials (of
  // the bus, for this message), reads the executable and pins both. Nothing, and nothing pinned, when the bus
  // cannot tell.
  std::optional<PinnedCaller> pin(const std::string& sender, const AskCredentials& credentials);
  // The name left the bus.
  void forget(const std::string& sender);

  // The executable of a running process (/proc/<pid>/exe), read through a pidfd so that a process that ends
  // while it is read (its number free for another) gives nothing.
  static std::optional<std::filesystem::path> processExecutable(pid_t pid);

 private:
  ExecutableOf executableOf_;
  std::mutex mutex_;
  std::map<std::string, PinnedCaller> pinned_;
};

}  // namespace platform::ipc
