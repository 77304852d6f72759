#include "client/commandagent/qt/ai_agent_banner_rules.h"

namespace orvanta {

AIAgentBannerStep aiAgentBannerStep(const AIAgentBannerFlags& flags,
                                    const AIAgentModel::ElevatedSessionState& state) {
  using K = AIAgentModel::ElevatedSessionState::Kind;
  AIAgentBannerStep step{flags, AIAgentDebounce::keep};
  switch (state.kind()) {
    case K::idle:
    case K::launching:
    case K::ready:
      step.flags = AIAgentBannerFlags{};
      step.debounce = AIAgentDebounce::cancel;
      return step;
    case K::waitingForPassword:
      // The password flag and the failure message stay as they are until the wait ends.
      step.flags.showTerminalAutomationPrompt = false;
      step.debounce = AIAgentDebounce::start;
      return step;
    case K::terminalAutomationDenied:
      step.flags = AIAgentBannerFlags{false, true, std::nullopt};
      step.debounce = AIAgentDebounce::cancel;
      return step;
    case K::failed:
      step.flags = AIAgentBannerFlags{false, false, state.message()};
      step.debounce = AIAgentDebounce::cancel;
      return step;
  }
  return step;
}

AIAgentBannerFlags aiAgentPasswordWaitElapsed(const AIAgentBannerFlags& flags,
                                              const AIAgentModel::ElevatedSessionState& current) {
  if (current.kind() != AIAgentModel::ElevatedSessionState::Kind::waitingForPassword)
    return flags;
  AIAgentBannerFlags next = flags;
  next.showElevatedPasswordPrompt = true;
  next.elevatedSessionFailureMessage.reset();
  return next;
}

bool aiAgentFeatureEnabled(const std::optional<SessionModel>& session) {
  return session && session->sessionConfig && session->sessionConfig->sessionFeatures.aiAgent;
}

AIAgentBanner aiAgentVisibleBanner(bool featureEnabled, const AIAgentBannerFlags& flags) {
  if (!featureEnabled)
    return AIAgentBanner::none;
  if (flags.showTerminalAutomationPrompt)
    return AIAgentBanner::terminalAutomation;
  if (flags.showElevatedPasswordPrompt)
    return AIAgentBanner::elevatedPassword;
  return AIAgentBanner::none;
}

}  // namespace orvanta
