#pragma once

#include <filesystem>

#include "client/framework/storage/client_configuration.h"

namespace tarsel {

// The settings the agent is delivered with: its back-end and socket addresses, its own signature key pieces,
// pinned keys, wake string, crash address, the bundle identifier of the support client it starts and its
// service unit name. One JSON file read with the same owner and mode checks as the support client's (see
// orvanta::ClientConfiguration): a file another user may write is ignored with a logged error.
class AgentConfiguration final {
 public:
  // The user unit installed with the agent, used when the file names none.
  static constexpr const char* kDefaultLaunchUnitName = "orvanta-tarsel.service";

  AgentConfiguration() = delete;

  // The environment variable ORVANTA_AGENT_CONFIG, else /etc/orvanta/agent.json when it exists, else
  // "agent.json" beside the user's client configuration ($XDG_CONFIG_HOME/orvanta).
  static std::filesystem::path defaultFile();

  // Reads `file` and fills in the defaults above.
  static orvanta::ClientConfiguration load(const std::filesystem::path& file);
  // The agent's configuration, read from defaultFile() on first use and kept for the process.
  static const orvanta::ClientConfiguration& shared();
};

}  // namespace tarsel
