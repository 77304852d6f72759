#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "client/commandagent/events/ai_agent_model.h"
#include "client/commandagent/events/ai_shell_command_request.h"
#include "client/framework/loop/event.h"

// The AI-agent loop's events and effects. Command updates name their queue entry by its sequence number;
// every update that stamps a time carries the time it was read, so the reducer reads no clock.
namespace orvanta {

struct AIAgentUserEvent {
  // The user asks to see the password window of the elevated session.
  struct FocusElevatedTerminal {
    bool operator==(const FocusElevatedTerminal&) const = default;
    std::string description() const { return "focusElevatedTerminal"; }
  };

  static constexpr EventCategory eventCategory = EventCategory::user;
  std::variant<FocusElevatedTerminal> value;
};

struct AIAgentExternalEvent {
  // The feature rule evaluated on a new session model.
  struct FeatureFlagChanged {
    bool enabled = false;
    bool operator==(const FeatureFlagChanged&) const = default;
    std::string description() const {
      return std::string("featureFlagChanged(") + (enabled ? "true" : "false") + ")";
    }
  };

  static constexpr EventCategory eventCategory = EventCategory::external;
  std::variant<FeatureFlagChanged> value;
};

struct AIAgentEffectsFeedbackEvent {
  struct DidReceiveCommand {
    AIShellCommandRequest request;
    std::uint64_t sequence = 0;
    AIAgentDate now{};
    bool operator==(const DidReceiveCommand&) const = default;
    std::string description() const { return "didReceiveCommand(" + request.jobId + ")"; }
  };
  struct DidStartCommand {
    std::uint64_t sequence = 0;
    AIAgentDate now{};
    bool operator==(const DidStartCommand&) const = default;
    std::string description() const { return "didStartCommand(#" + std::to_string(sequence) + ")"; }
  };
  struct DidUpdateCommandOutput {
    std::uint64_t sequence = 0;
    std::string stdoutText;
    std::string stderrText;
    AIAgentDate now{};
    bool operator==(const DidUpdateCommandOutput&) const = default;
    // Without the texts: command output can hold anything.
    std::string description() const { return "didUpdateCommandOutput(#" + std::to_string(sequence) + ")"; }
  };
  struct DidFinishCommand {
    std::uint64_t sequence = 0;
    std::int32_t exitCode = -1;
    std::string stdoutText;
    std::string stderrText;
    AIAgentDate now{};
    bool operator==(const DidFinishCommand&) const = default;
    std::string description() const {
      return "didFinishCommand(#" + std::to_string(sequence) + ", exitCode: " + std::to_string(exitCode) +
             ")";
    }
  };
  struct DidRemoveCommand {
    std::uint64_t sequence = 0;
    bool operator==(const DidRemoveCommand&) const = default;
    std::string description() const { return "didRemoveCommand(#" + std::to_string(sequence) + ")"; }
  };
  struct DidUpdateElevatedSessionState {
    AIAgentModel::ElevatedSessionState state;
    bool operator==(const DidUpdateElevatedSessionState&) const = default;
    std::string description() const { return "didUpdateElevatedSessionState(" + state.description() + ")"; }
  };
  struct DidEnable {
    bool operator==(const DidEnable&) const = default;
    std::string description() const { return "didEnable"; }
  };
  struct DidDisable {
    bool operator==(const DidDisable&) const = default;
    std::string description() const { return "didDisable"; }
  };

  static constexpr EventCategory eventCategory = EventCategory::effectsFeedback;
  std::variant<DidReceiveCommand,
               DidStartCommand,
               DidUpdateCommandOutput,
               DidFinishCommand,
               DidRemoveCommand,
               DidUpdateElevatedSessionState,
               DidEnable,
               DidDisable>
      value;
};

struct AIAgentEffect {
  struct Enable {
    bool operator==(const Enable&) const = default;
    std::string description() const { return "enable"; }
  };
  struct Disable {
    bool operator==(const Disable&) const = default;
    std::string description() const { return "disable"; }
  };
  struct ExecuteNextCommand {
    bool operator==(const ExecuteNextCommand&) const = default;
    std::string description() const { return "executeNextCommand"; }
  };
  struct FocusElevatedTerminal {
    bool operator==(const FocusElevatedTerminal&) const = default;
    std::string description() const { return "focusElevatedTerminal"; }
  };

  std::variant<Enable, Disable, ExecuteNextCommand, FocusElevatedTerminal> value;
  bool operator==(const AIAgentEffect&) const = default;
};

}  // namespace orvanta
