#pragma once

#include <optional>
#include <string>

#include "client/commandagent/events/ai_agent_model.h"
#include "client/framework/models/session_model.h"

// When the home view asks the user to act for the technician's diagnostic agent: the password banner once
// the elevated session has waited for the password for half a second, the automation banner when Terminal
// automation was refused. Free of any toolkit.
namespace orvanta {

struct AIAgentBannerFlags {
  bool showElevatedPasswordPrompt = false;
  bool showTerminalAutomationPrompt = false;
  std::optional<std::string> elevatedSessionFailureMessage;
  bool operator==(const AIAgentBannerFlags&) const = default;
};

// What a new elevated-session state does to the wait for the password banner.
enum class AIAgentDebounce {
  // Leave a running wait alone, start none.
  keep,
  // Start the wait unless one runs (a repeated "waiting" does not restart it).
  start,
  // Cancel and forget a running wait.
  cancel,
};

struct AIAgentBannerStep {
  AIAgentBannerFlags flags;
  AIAgentDebounce debounce = AIAgentDebounce::keep;
  bool operator==(const AIAgentBannerStep&) const = default;
};

AIAgentBannerStep aiAgentBannerStep(const AIAgentBannerFlags& flags,
                                    const AIAgentModel::ElevatedSessionState& state);

// The end of the wait: the password banner shows when the session still waits for the password.
AIAgentBannerFlags aiAgentPasswordWaitElapsed(const AIAgentBannerFlags& flags,
                                              const AIAgentModel::ElevatedSessionState& current);

// Whether the session runs the diagnostic agent at all (off without a configuration).
bool aiAgentFeatureEnabled(const std::optional<SessionModel>& session);

// The one banner shown, if any: automation before password, none while the feature is off.
enum class AIAgentBanner { none, elevatedPassword, terminalAutomation };
AIAgentBanner aiAgentVisibleBanner(bool featureEnabled, const AIAgentBannerFlags& flags);

}  // namespace orvanta
