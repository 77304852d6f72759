#include "client/commandagent/qt/ai_agent_view_model.h"

#include "client/framework/qt/qt_main_queue.h"
#include "client/framework/registry/view_model_registry.h"
#include "client/logging/logging.h"

namespace orvanta {

AIAgentViewModel::AIAgentViewModel(QObject* parent)
    : AIAgentViewModel(view_model_registry::current(), QtMainQueue::shared(), parent) {}

AIAgentViewModel::AIAgentViewModel(std::shared_ptr<Services> services, MainQueue& mainQueue, QObject* parent)
    : QObject(parent), mainQueue_(mainQueue) {
  agent_ = std::make_unique<ViewModelWithEvents<AIAgentUserEvent, AIAgentModel>>(services);
  session_ = std::make_unique<ViewModel<SessionModel>>(services);
  connect(agent_.get(), &ViewModelBase::dataModelChanged, this,
          [this] { handleModelChange(agent_->dataModel()); });
  connect(session_.get(), &ViewModelBase::dataModelChanged, this, [this] {
    Q_EMIT featureChanged();
    const QString banner = visibleBanner();
    if (banner != lastBanner_) {
      lastBanner_ = banner;
      Q_EMIT visibleBannerChanged();
    }
  });
  handleModelChange(agent_->dataModel());
}

AIAgentViewModel::~AIAgentViewModel() = default;

QString AIAgentViewModel::elevatedSessionFailureMessage() const {
  return flags_.elevatedSessionFailureMessage ? QString::fromStdString(*flags_.elevatedSessionFailureMessage)
                                              : QString();
}

bool AIAgentViewModel::isFeatureEnabled() const {
  return aiAgentFeatureEnabled(session_->dataModel());
}

QString AIAgentViewModel::visibleBanner() const {
  switch (aiAgentVisibleBanner(isFeatureEnabled(), flags_)) {
    case AIAgentBanner::none:
      return QStringLiteral("none");
    case AIAgentBanner::elevatedPassword:
      return QStringLiteral("elevatedPassword");
    case AIAgentBanner::terminalAutomation:
      return QStringLiteral("terminalAutomation");
  }
  return QStringLiteral("none");
}

void AIAgentViewModel::handleModelChange(const AIAgentModel& model) {
  const auto step = aiAgentBannerStep(flags_, model.elevatedSessionState);
  switch (step.debounce) {
    case AIAgentDebounce::keep:
      break;
    case AIAgentDebounce::start:
      startPasswordPromptDebounce();
      break;
    case AIAgentDebounce::cancel:
      ++debounceGeneration_;
      debounceRunning_ = false;
      break;
  }
  setFlags(step.flags);
}

void AIAgentViewModel::startPasswordPromptDebounce() {
  if (debounceRunning_)
    return;
  debounceRunning_ = true;
  const auto generation = ++debounceGeneration_;
  mainQueue_.postAfter(kPasswordPromptDelay, [this, alive = std::weak_ptr<bool>(alive_), generation] {
    if (!alive.lock() || generation != debounceGeneration_)
      return;
    debounceRunning_ = false;
    setFlags(aiAgentPasswordWaitElapsed(flags_, agent_->dataModel().elevatedSessionState));
  });
}

void AIAgentViewModel::setFlags(const AIAgentBannerFlags& flags) {
  if (flags == flags_)
    return;
  flags_ = flags;
  Q_EMIT flagsChanged();
  const QString banner = visibleBanner();
  if (banner != lastBanner_) {
    lastBanner_ = banner;
    Q_EMIT visibleBannerChanged();
  }
}

void AIAgentViewModel::openTerminal() {
  agent_->send(AIAgentUserEvent{AIAgentUserEvent::FocusElevatedTerminal{}});
}

void AIAgentViewModel::openAutomationSettings() {
  Logging::shared().logger().info(
      "AI Agent Controller", "Terminal automation settings were asked for; this desktop has none to open.");
}

}  // namespace orvanta
