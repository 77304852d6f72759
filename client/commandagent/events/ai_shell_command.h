#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "client/commandagent/events/ai_shell_command_request.h"
#include "client/commandagent/events/ai_shell_command_status.h"

namespace orvanta {

// One entry of the command queue. Entries are told apart by `sequence`, given when the request was accepted:
// the technician side may repeat a job id, and each request runs and is answered on its own.
struct AIShellCommand {
  std::uint64_t sequence = 0;
  AIShellCommandRequest request;
  AIShellCommandStatus status = AIShellCommandStatus::queued;
  AIAgentDate queuedAt{};
  std::optional<AIAgentDate> startedAt;
  std::optional<AIAgentDate> completedAt;
  std::optional<AIAgentDate> lastStatusAt;
  std::optional<std::int32_t> exitCode;
  std::string stdoutText;  // as last reported (each update replaces it)
  std::string stderrText;

  bool operator==(const AIShellCommand&) const = default;

  // A fresh queue entry: queued now, nothing run or reported yet.
  static AIShellCommand queuedFrom(AIShellCommandRequest request,
                                   AIAgentDate now = aiAgentNow(),
                                   std::uint64_t sequence = 0) {
    AIShellCommand entry;
    entry.sequence = sequence;
    entry.request = std::move(request);
    entry.status = AIShellCommandStatus::queued;
    entry.queuedAt = now;
    return entry;
  }
};

}  // namespace orvanta
