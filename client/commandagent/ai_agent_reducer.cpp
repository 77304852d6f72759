#include "client/commandagent/ai_agent_reducer.h"

#include <utility>

namespace orvanta {

namespace {

using Feedback = AIAgentEffectsFeedbackEvent;
using State = AIAgentModel::State;

AIAgentEffect effect(auto item) {
  return AIAgentEffect{std::move(item)};
}

// Applies `change` to the entry `sequence` while it is in the list, then sets the state by the active rule.
template <typename Change>
AIAgentUpdate updateEntry(const AIAgentModel& model, std::uint64_t sequence, Change change) {
  if (model.state == State::disabled)
    return AIAgentUpdate::noChange();
  AIAgentModel next = model;
  for (auto& entry : next.commands) {
    if (entry.sequence == sequence)
      change(entry);
  }
  next.state = AIAgentModel::activeRule(next.commands);
  return AIAgentUpdate::next(std::move(next));
}

AIAgentModel disabledModel(const AIAgentModel& model) {
  AIAgentModel next = model;
  next.state = State::disabled;
  next.commands.clear();
  next.elevatedSessionState = AIAgentModel::ElevatedSessionState::idle();
  return next;
}

AIAgentUpdate reduceUser(const AIAgentModel& model, const AIAgentUserEvent&) {
  return AIAgentUpdate::next(model, {effect(AIAgentEffect::FocusElevatedTerminal{})});
}

AIAgentUpdate reduceExternal(const AIAgentModel& model, const AIAgentExternalEvent& event) {
  const bool enabled = std::get<AIAgentExternalEvent::FeatureFlagChanged>(event.value).enabled;
  const bool isOn = model.state != State::disabled;
  if (enabled == isOn)
    return AIAgentUpdate::noChange();
  if (enabled) {
    AIAgentModel next = model;
    next.state = AIAgentModel::runningRule(next.commands);
    return AIAgentUpdate::next(std::move(next), {effect(AIAgentEffect::Enable{})});
  }
  return AIAgentUpdate::next(disabledModel(model), {effect(AIAgentEffect::Disable{})});
}

AIAgentUpdate reduceFeedback(const AIAgentModel& model, const Feedback& event) {
  return std::visit(
      [&](const auto& item) -> AIAgentUpdate {
        using T = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<T, Feedback::DidReceiveCommand>) {
          if (model.state == State::disabled || !model.acceptsCommand())
            return AIAgentUpdate::noChange();
          AIAgentModel next = model;
          next.commands.push_back(AIShellCommand::queuedFrom(item.request, item.now, item.sequence));
          next.state = State::executing;
          return AIAgentUpdate::next(std::move(next), {effect(AIAgentEffect::ExecuteNextCommand{})});
        } else if constexpr (std::is_same_v<T, Feedback::DidStartCommand>) {
          return updateEntry(model, item.sequence, [&](AIShellCommand& entry) {
            entry.status = AIShellCommandStatus::running;
            entry.startedAt = item.now;
            entry.lastStatusAt = item.now;
          });
        } else if constexpr (std::is_same_v<T, Feedback::DidUpdateCommandOutput>) {
          return updateEntry(model, item.sequence, [&](AIShellCommand& entry) {
            entry.stdoutText = item.stdoutText;
            entry.stderrText = item.stderrText;
            entry.lastStatusAt = item.now;
          });
        } else if constexpr (std::is_same_v<T, Feedback::DidFinishCommand>) {
          return updateEntry(model, item.sequence, [&](AIShellCommand& entry) {
            entry.status =
                item.exitCode == 0 ? AIShellCommandStatus::completed : AIShellCommandStatus::failed;
            entry.exitCode = item.exitCode;
            entry.stdoutText = item.stdoutText;
            entry.stderrText = item.stderrText;
            entry.completedAt = item.now;
            entry.lastStatusAt = item.now;
          });
        } else if constexpr (std::is_same_v<T, Feedback::DidRemoveCommand>) {
          if (model.state == State::disabled)
            return AIAgentUpdate::noChange();
          AIAgentModel next = model;
          next.state = AIAgentModel::removalRule(next.commands, item.sequence);
          return AIAgentUpdate::next(std::move(next), {effect(AIAgentEffect::ExecuteNextCommand{})});
        } else if constexpr (std::is_same_v<T, Feedback::DidUpdateElevatedSessionState>) {
          AIAgentModel next = model;
          next.elevatedSessionState = item.state;
          return AIAgentUpdate::next(std::move(next));
        } else if constexpr (std::is_same_v<T, Feedback::DidEnable>) {
          AIAgentModel next = model;
          next.state = AIAgentModel::runningRule(next.commands);
          return AIAgentUpdate::next(std::move(next));
        } else {
          static_assert(std::is_same_v<T, Feedback::DidDisable>);
          return AIAgentUpdate::next(disabledModel(model));
        }
      },
      event.value);
}

}  // namespace

bool aiAgentFeatureOn(const SessionModel& session) {
  if (!session.sessionConfig || !session.sessionConfig->sessionFeatures.aiAgent)
    return false;
  using Kind = SessionModel::SessionState::Kind;
  switch (session.state.kind()) {
    case Kind::joinedMeeting:
    case Kind::pausing:
    case Kind::paused:
    case Kind::resuming:
    case Kind::started:
    case Kind::leaving:
      return true;
    case Kind::failedToInitiate:
    case Kind::failedToJoinMeeting:
    case Kind::notStarted:
    case Kind::initiating:
    case Kind::initiated:
    case Kind::joiningMeeting:
    case Kind::stopping:
    case Kind::streamingStopped:
    case Kind::disconnected:
      return false;
  }
  return false;
}

AIAgentUpdate reduceAIAgent(const AIAgentModel& model, const AIAgentEvent& event) {
  switch (event.value.index()) {
    case 0:
      return reduceUser(model, std::get<0>(event.value));
    case 1:
      return reduceFeedback(model, std::get<1>(event.value));
    case 2:
      return reduceExternal(model, std::get<2>(event.value));
  }
  return AIAgentUpdate::noChange();
}

}  // namespace orvanta
