#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <algorithm>
#include <array>

#include "base/raw_values.h"
#include "client/commandagent/events/ai_shell_command.h"

namespace orvanta {

// The diagnostic command agent loop's model: whether the agent is on, the command queue and the state of the
// elevated terminal session.
struct AIAgentModel {
  static constexpr std::string_view typeName = "AIAgentModel";

  enum class State { disabled, enabled, executing };

  // The elevated session as last reported; only `failed` carries a text (the message to show).
  class ElevatedSessionState {
   public:
    enum class Kind { failed, idle, launching, waitingForPassword, ready, terminalAutomationDenied };

    ElevatedSessionState() = default;
    static ElevatedSessionState failed(std::string message) {
      return ElevatedSessionState(Kind::failed, std::move(message));
    }
    static ElevatedSessionState idle() { return ElevatedSessionState(Kind::idle, {}); }
    static ElevatedSessionState launching() { return ElevatedSessionState(Kind::launching, {}); }
    static ElevatedSessionState waitingForPassword() {
      return ElevatedSessionState(Kind::waitingForPassword, {});
    }
    static ElevatedSessionState ready() { return ElevatedSessionState(Kind::ready, {}); }
    static ElevatedSessionState terminalAutomationDenied() {
      return ElevatedSessionState(Kind::terminalAutomationDenied, {});
    }

    Kind kind() const { return kind_; }
    // The failure text; empty for every other kind.
    const std::string& message() const { return message_; }
    // The case name, with the text of a failure: "idle", "failed(<text>)".
    std::string description() const {
      static constexpr std::array<std::string_view, 6> kNames{
          "failed", "idle", "launching", "waitingForPassword", "ready", "terminalAutomationDenied"};
      std::string name(rawValueIn(kNames, kind_));
      if (kind_ == Kind::failed)
        name += "(" + message_ + ")";
      return name;
    }

    bool operator==(const ElevatedSessionState&) const = default;

   private:
    ElevatedSessionState(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

    Kind kind_ = Kind::idle;
    std::string message_;
  };

  // A technician can send commands faster than they run: past this many waiting, new ones are refused.
  static constexpr std::size_t kMaximumQueuedCommands = 100;

  State state = State::disabled;
  std::vector<AIShellCommand> commands;
  ElevatedSessionState elevatedSessionState;

  bool operator==(const AIAgentModel&) const = default;

  // "state: <case> commands: <count>"
  std::string stateDescription() const;

  // Whether the queue has room for one more command.
  bool acceptsCommand() const {
    return std::count_if(commands.begin(), commands.end(), [](const AIShellCommand& entry) {
             return entry.status == AIShellCommandStatus::queued;
           }) < static_cast<std::ptrdiff_t>(kMaximumQueuedCommands);
  }

  // The three ways the loop derives `state` from the queue alone.
  // executing while an entry runs.
  static State runningRule(const std::vector<AIShellCommand>& commands) {
    return anyWithStatus(commands, {AIShellCommandStatus::running}) ? State::executing : State::enabled;
  }
  // executing while an entry is queued or runs.
  static State activeRule(const std::vector<AIShellCommand>& commands) {
    return anyWithStatus(commands, {AIShellCommandStatus::queued, AIShellCommandStatus::running})
               ? State::executing
               : State::enabled;
  }
  // Removes the entry `sequence`; executing while entries remain.
  static State removalRule(std::vector<AIShellCommand>& commands, std::uint64_t sequence) {
    std::erase_if(commands, [&](const AIShellCommand& entry) { return entry.sequence == sequence; });
    return commands.empty() ? State::enabled : State::executing;
  }

 private:
  static bool anyWithStatus(const std::vector<AIShellCommand>& commands,
                            std::initializer_list<AIShellCommandStatus> wanted) {
    return std::any_of(commands.begin(), commands.end(), [&](const AIShellCommand& entry) {
      return std::find(wanted.begin(), wanted.end(), entry.status) != wanted.end();
    });
  }
};

inline std::string_view stateName(AIAgentModel::State state) {
  static constexpr std::array<std::string_view, 3> kNames{"disabled", "enabled", "executing"};
  return rawValueIn(kNames, state);
}

inline std::string AIAgentModel::stateDescription() const {
  return "state: " + std::string(stateName(state)) + " commands: " + std::to_string(commands.size());
}

}  // namespace orvanta
