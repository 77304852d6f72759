#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>

#include "base/main_queue.h"
#include "client/commandagent/events/ai_agent_events.h"
#include "client/commandagent/events/ai_agent_model.h"
#include "client/commandagent/qt/ai_agent_banner_rules.h"
#include "client/framework/models/session_model.h"
#include "client/framework/qt/view_model.h"

namespace orvanta {

// What the home view's banners make of the diagnostic agent's model: the password banner half a second
// after the elevated session started waiting for the password (unless it stopped waiting by then), the
// automation banner when Terminal automation was refused, and the reason of a failed elevated session.
// `AIAgentViewModel {}` in QML follows the view models' registry (view_model_registry.h) on the Qt main
// queue. Main thread.
class AIAgentViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool showElevatedPasswordPrompt READ showElevatedPasswordPrompt NOTIFY flagsChanged)
  Q_PROPERTY(bool showTerminalAutomationPrompt READ showTerminalAutomationPrompt NOTIFY flagsChanged)
  Q_PROPERTY(QString elevatedSessionFailureMessage READ elevatedSessionFailureMessage NOTIFY flagsChanged)
  Q_PROPERTY(bool isFeatureEnabled READ isFeatureEnabled NOTIFY featureChanged)
  // "none", "elevatedPassword" or "terminalAutomation".
  Q_PROPERTY(QString visibleBanner READ visibleBanner NOTIFY visibleBannerChanged)

 public:
  static constexpr auto kPasswordPromptDelay = std::chrono::milliseconds(500);

  explicit AIAgentViewModel(QObject* parent = nullptr);
  AIAgentViewModel(std::shared_ptr<Services> services, MainQueue& mainQueue, QObject* parent);
  ~AIAgentViewModel() override;

  bool showElevatedPasswordPrompt() const { return flags_.showElevatedPasswordPrompt; }
  bool showTerminalAutomationPrompt() const { return flags_.showTerminalAutomationPrompt; }
  QString elevatedSessionFailureMessage() const;
  bool isFeatureEnabled() const;
  QString visibleBanner() const;
  bool passwordPromptDebounceRunning() const { return debounceRunning_; }

  // The password banner's button: the elevated session's Terminal window comes forward.
  Q_INVOKABLE void openTerminal();
  // The automation banner's button: the desktop's settings for automating other programs. This desktop has
  // none to open; the request is logged.
  Q_INVOKABLE void openAutomationSettings();

 Q_SIGNALS:
  void flagsChanged();
  void featureChanged();
  void visibleBannerChanged();

 private:
  void handleModelChange(const AIAgentModel& model);
  void startPasswordPromptDebounce();
  void setFlags(const AIAgentBannerFlags& flags);

  MainQueue& mainQueue_;
  std::unique_ptr<ViewModelWithEvents<AIAgentUserEvent, AIAgentModel>> agent_;
  std::unique_ptr<ViewModel<SessionModel>> session_;
  AIAgentBannerFlags flags_;
  bool debounceRunning_ = false;
  // A wait that was cancelled finds another generation when it ends and does nothing.
  std::uint64_t debounceGeneration_ = 0;
  QString lastBanner_ = QStringLiteral("none");
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orvanta
