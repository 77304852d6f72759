#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/ipc/inter_process_message_name.h"
#include "platform/ipc/bus.h"
#include "platform/ipc/caller_pins.h"

namespace orvanta {

// Decides whether a received message may be acted on. Every sender must run as our own user; on the client,
// the agent's requests (`isSentByAgent`) must moreover come from the agent: the process that launched us, or
// one whose executable is the installed agent. On the agent, given the support client's executable, the
// client's messages must come from a process whose executable is that one. Unchecked, any local process could hide the window, have the
// technician's permission requests approved or switch the session. A sender is judged by what it was at its
// first message, kept for the life of its bus name (platform::ipc::CallerPins says what that promises and
// what it cannot).
class InterProcessSenderCheck final {
 public:
  struct Options {
    uid_t ownUser = 0;
    // Whether the agent's requests need the agent (the client) or only our own user (the agent itself).
    bool agentRequestsNeedTheAgent = true;
    std::optional<std::filesystem::path> agentExecutable;
    // Our parent process right now (1 or a subreaper once the launcher has gone).
    std::function<pid_t()> launcher;
    // The executable of a running process (/proc/<pid>/exe), nothing when it cannot be read.
    std::function<std::optional<std::filesystem::path>(pid_t)> executableOf;
    // The agent's side: when set, the client's messages (all but `isSentByAgent`) need this executable.
    std::optional<std::filesystem::path> clientExecutable;
  };

  // The client's check, with the installed agent's executable when it is known.
  static InterProcessSenderCheck forClient(std::optional<std::filesystem::path> agentExecutable);
  // The agent's check: our own user only.
  static InterProcessSenderCheck forAgent();
  // The agent's check: our own user, and the client's messages only from the configured client's executable.
  static InterProcessSenderCheck forAgent(const std::filesystem::path& clientExecutable);

  explicit InterProcessSenderCheck(Options options);

  // Nothing when the message is accepted, else why it is refused. `senderName` is the sender's unique name on
  // the bus; `sender` what the bus said of it with this message (looked at for the name's first message
  // only).
  std::optional<std::string> refusal(InterProcessMessageName name,
                                     const std::string& senderName,
                                     const std::optional<platform::ipc::PeerCredentials>& sender) const;
  // The name left the bus.
  void forget(const std::string& senderName) const;

 private:
  Options options_;
  // Shared by the copies of a check.
  std::shared_ptr<platform::ipc::CallerPins> pins_;
};

}  // namespace orvanta
