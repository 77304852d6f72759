#include "client/ui/collaboration/qt/chat_view_models.h"

#include <utility>

#include "client/framework/services/data_model_service.h"
#include "client/framework/text/localized.h"
#include "client/logging/logging.h"
#include "client/ui/dialogs/accessibility_service.h"

namespace orvanta {
namespace {

ApplicationLogger& logger() {
  return Logging::shared().logger();
}

std::string text(bool value) {
  return value ? "true" : "false";
}

}  // namespace

ChatViewModel::ChatViewModel(std::shared_ptr<Services> services, Dependencies dependencies, QObject* parent)
    : ViewModelWithEvents(std::move(services), parent), deps_(dependencies) {}

void ChatViewModel::update(const ChatModel& model) {
  lastChange_ = advanceConversation(conversation_, model.messages);
  for (const auto& type : lastChange_.skippedTypes) {
    if (reportedSkippedTypes_.insert(type).second)
      logger().fatal(kLogComponent,
                     "Invalid chat structure format: userTypeString=" + type + ". Skipping message.");
  }
  const auto& conversation = conversation_.messages;

  std::optional<StateModel> state;
  std::optional<SessionModel> session;
  std::optional<ApplicationModel> application;
  if (auto registry = services()) {
    if (auto models = registry->dataModel()) {
      state = models->stateModel();
      session = models->sessionModel();
      application = models->applicationModel();
    }
  }
  const auto uiState = application ? application->uiState : ApplicationModel::UIState::hidden;
  if (activatesChat(previousMessageCount_, conversation, chatFocusEnabled(state, session), uiState))
    activateAndSwitchToChat(false);
  previousMessageCount_ = conversation.size();
  Q_EMIT conversationChanged();
  setDataModel(model);
}

void ChatViewModel::activateAndSwitchToChat(bool logged) {
  deps_.mainQueue.post([alive = std::weak_ptr<bool>(alive_), shell = &deps_.shell, logged] {
    if (!alive.lock())
      return;
    shell->activateIgnoringOtherApps();
    shell->bringMainWindowToFront();
    shell->postSwitchToChatTab();
    if (logged)
      logger().info(kLogComponent, "Posted SwitchToChatTab notification");
  });
}

void ChatViewModel::handleLatestMessage(const ChatConversationMessage& message, bool focusOnChat) {
  const bool active = deps_.shell.isActive();
  const auto minimized = deps_.shell.isMainWindowMinimized();
  logger().debug(kLogComponent, "NSApp.isActive: " + text(active));
  logger().debug(kLogComponent, "NSApp.isHidden: " + text(deps_.shell.isHidden()));
  logger().debug(kLogComponent, "MainWindow.isMini: " + (minimized ? text(*minimized) : std::string("nil")));
  logger().debug(kLogComponent,
                 "appActiveAndMainWindowMiniatureized: " + text(active && minimized.value_or(false)));

  std::optional<ApplicationModel> application;
  if (auto registry = services())
    if (auto models = registry->dataModel())
      application = models->applicationModel();
  const auto uiState = application ? application->uiState : ApplicationModel::UIState::hidden;

  switch (latestMessageAction(message.userType, focusOnChat, uiState, active)) {
    case LatestMessageAction::bringMainWindowToFront:
      logger().info(kLogComponent, "focusOnChat: true");
      deps_.shell.bringMainWindowToFront();
      return;
    case LatestMessageAction::activateAndSwitchToChat:
      logger().info(kLogComponent, "Agent message received - activating app and switching to Chat tab");
      activateAndSwitchToChat(true);
      logger().info(kLogComponent, "focusOnChat: true");
      return;
    case LatestMessageAction::none:
      if (focusOnChat)
        logger().info(kLogComponent, "focusOnChat: true");
      return;
    case LatestMessageAction::notifyAndRequestAttention:
      deps_.notifications.add(message.user, message.message);
      deps_.shell.requestUserAttention();
      return;
  }
}

ChatInfoViewModel::ChatInfoViewModel(std::shared_ptr<Services> services, QObject* parent)
    : ViewModelWithEvents(std::move(services), parent) {}

void ChatInfoViewModel::update(const ChatInfoModel& model) {
  auto notice = typingNotice(model, [](std::string_view key) { return localized(key); });
  if (!notice) {
    if (typingNotification_) {
      typingNotification_.reset();
      Q_EMIT typingNotificationChanged();
    }
    setDataModel(model);
    return;
  }
  typingNotification_ = *notice;
  Q_EMIT typingNotificationChanged();
  if (auto registry = services())
    if (auto accessibility = registry->accessibility())
      accessibility->announce(*notice, AnnouncementKind::voiceOver);
  setDataModel(model);
}

}  // namespace orvanta
