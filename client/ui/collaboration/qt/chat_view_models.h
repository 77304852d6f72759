#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/main_queue.h"
#include "client/collaboration/events/chat_info_model.h"
#include "client/collaboration/events/chat_model.h"
#include "client/collaboration/events/laser_pointer_model.h"
#include "client/framework/qt/view_model.h"
#include "client/ui/collaboration/chat_application_shell.h"
#include "client/ui/collaboration/chat_view_rules.h"
#include "client/ui/dialogs/user_notification_center.h"

namespace orvanta {

// The chat pane's conversation. Every model rebuilds it; when the conversation grew and ends with a
// technician's message while focus-on-chat is on and the window shown, the application, its main window and
// the chat tab come forward (on the main queue, after the update). The pane reports each newest message
// through handleLatestMessage. Main thread.
class ChatViewModel final : public ViewModelWithEvents<ChatUserEvent, ChatModel> {
  Q_OBJECT

 public:
  static constexpr const char* kLogComponent = "ChatViewModel";

  struct Dependencies {
    ChatApplicationShell& shell;
    UserNotificationCenter& notifications;
    MainQueue& mainQueue;
  };

  ChatViewModel(std::shared_ptr<Services> services, Dependencies dependencies, QObject* parent = nullptr);

  const std::vector<ChatConversationMessage>& conversation() const { return conversation_.messages; }
  // What the latest model changed in the conversation (sent with `conversationChanged`).
  const ChatConversationChange& lastChange() const { return lastChange_; }
  // The pane's unsent text, kept across rebuilds of the pane (which cuts it to 5000 characters).
  const std::string& message() const { return message_; }
  void setMessage(std::string text) { message_ = std::move(text); }
  std::size_t previousMessageCount() const { return previousMessageCount_; }

  // Sends the user's text (the pane trims it and sends nothing empty).
  void addClientMessage(const std::string& text) {
    send(ChatUserEvent{ChatUserEvent::AddClientMessage{text}});
  }

  // The pane's newest entry, whenever the number of entries changes to a positive value. `focusOnChat` is the
  // session's switch combined with the user's setting.
  void handleLatestMessage(const ChatConversationMessage& message, bool focusOnChat);

 Q_SIGNALS:
  void conversationChanged();

 protected:
  void update(const ChatModel& model) override;

 private:
  void activateAndSwitchToChat(bool logged);

  Dependencies deps_;
  ChatConversationState conversation_;
  ChatConversationChange lastChange_;
  std::string message_;
  std::size_t previousMessageCount_ = 0;
  // The unknown message types already reported: a type is reported once, not once per message (a history
  // delivered anew converts every message again).
  std::set<std::string> reportedSkippedTypes_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The one-line notice of who is typing, announced by the screen reader at every update that has one. Main
// thread.
class ChatInfoViewModel final : public ViewModelWithEvents<ChatInfoUserEvent, ChatInfoModel> {
  Q_OBJECT

 public:
  ChatInfoViewModel(std::shared_ptr<Services> services, QObject* parent = nullptr);

  const std::optional<std::string>& typingNotification() const { return typingNotification_; }

  void userStartTyping() { send(ChatInfoUserEvent{ChatInfoUserEvent::UserStartTyping{}}); }
  void userStopTyping() { send(ChatInfoUserEvent{ChatInfoUserEvent::UserStopTyping{}}); }

 Q_SIGNALS:
  void typingNotificationChanged();

 protected:
  void update(const ChatInfoModel& model) override;

 private:
  std::optional<std::string> typingNotification_;
};

// Whether the technician's laser pointer is on, for the status bar. Main thread.
class LaserPointerViewModel final : public ViewModel<LaserPointerModel> {
  Q_OBJECT
  Q_PROPERTY(bool isLaserPointerOn READ isLaserPointerOn NOTIFY isLaserPointerOnChanged)

 public:
  explicit LaserPointerViewModel(std::shared_ptr<Services> services, QObject* parent = nullptr)
      : ViewModel(std::move(services), parent) {}

  bool isLaserPointerOn() const { return isLaserPointerOn_; }

 Q_SIGNALS:
  void isLaserPointerOnChanged();

 protected:
  void update(const LaserPointerModel& model) override {
    setDataModel(model);
    if (isLaserPointerOn_ == model.started)
      return;
    isLaserPointerOn_ = model.started;
    Q_EMIT isLaserPointerOnChanged();
  }

 private:
  bool isLaserPointerOn_ = false;
};

}  // namespace orvanta
