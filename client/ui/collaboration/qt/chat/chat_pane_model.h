#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "client/control/state/state_events.h"
#include "client/framework/models/session_model.h"
#include "client/framework/models/state_model.h"
#include "client/framework/qt/view_model.h"
#include "client/ui/collaboration/qt/chat_view_models.h"

namespace orvanta {

struct ChatEnvironment;

// The rows of the chat pane's transcript, oldest first, for its list view: the roles user, message, time,
// fromUser and accessibleLabel. It follows the transcript by inserting and removing rows, so that the view
// keeps the rows it already shows when a technician floods the chat; only a transcript delivered anew resets
// it. A row keeps its message as the transcript has it and is formatted for the view (texts, times, the
// spoken label) the first time it is read: a flood that replaces every row costs a copy per row, and only
// the rows a view shows are formatted. Main thread.
class ChatConversationModel : public QAbstractListModel {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  struct Entry {
    QString user;
    QString message;
    QString time;
    bool fromUser = false;
    QString accessibleLabel;
  };
  using Formatter = Entry (*)(const ChatConversationMessage& message);
  enum Role { UserRole = Qt::UserRole + 1, MessageRole, TimeRole, FromUserRole, AccessibleLabelRole };

  ChatConversationModel(Formatter formatter, QObject* parent);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  int count() const { return static_cast<int>(rows_.size()); }
  // The message of a row as the transcript has it (0 <= row < count()).
  const ChatConversationMessage& message(int row) const { return rows_[row].message; }
  // A row as the view shows it (0 <= row < count()); formatted now unless it was read before.
  const Entry& entry(int row) const;

  // Every row replaced (a transcript delivered anew).
  void reset(std::vector<ChatConversationMessage> messages);
  // The oldest `count` rows removed, then `added` appended.
  void removeFirst(int count);
  void append(std::vector<ChatConversationMessage> added);

 Q_SIGNALS:
  void countChanged();

 private:
  struct Row {
    ChatConversationMessage message;
    mutable std::optional<Entry> shown;  // the formatted row, once read
  };

  const Formatter formatter_;
  QList<Row> rows_;
};

// What the chat pane (`ChatPane`) shows and sends, for QML: the conversation of the chat view model, the
// typing notice, the technicians present, the session's focus-on-chat switch and the user's stored choice,
// and the unsent text that outlives a rebuilt pane. The embedding view makes one (`ChatPaneModel {}`) and
// keeps it as long as the session view, handing it to each pane it builds. Main thread.
class ChatPaneModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The transcript's rows, oldest first (ChatConversationModel).
  Q_PROPERTY(ChatConversationModel* conversation READ conversation CONSTANT)
  Q_PROPERTY(QString typingNotification READ typingNotification NOTIFY typingNotificationChanged)
  Q_PROPERTY(int attendeeCount READ attendeeCount NOTIFY sessionChanged)
  Q_PROPERTY(bool focusOnChatSwitch READ focusOnChatSwitch NOTIFY sessionChanged)
  Q_PROPERTY(bool storedFocusOnChat READ storedFocusOnChat NOTIFY storedFocusOnChatChanged)
  Q_PROPERTY(QString unsentText READ unsentText NOTIFY unsentTextChanged)

 public:
  // From the installed chat environment (ChatEnvironment).
  explicit ChatPaneModel(QObject* parent = nullptr);
  ChatPaneModel(const ChatEnvironment& environment, QObject* parent);
  ~ChatPaneModel() override;

  ChatConversationModel* conversation() const { return conversation_; }
  QString typingNotification() const;
  int attendeeCount() const;
  bool focusOnChatSwitch() const;
  bool storedFocusOnChat() const;
  QString unsentText() const;

  // The text to send, already trimmed by the pane.
  Q_INVOKABLE void addClientMessage(const QString& text);
  // Every change of the written text: the copy kept is cut to 5000 characters, and a non-empty text tells
  // the technician that the user types.
  Q_INVOKABLE void setUnsentText(const QString& text);
  Q_INVOKABLE void addFocusOnChatValue(bool focusOnChat);
  // The pane saw the number of messages change to a positive count: the newest entry `index` arrived.
  Q_INVOKABLE void handleLatestMessage(int index, bool focusOnChat);

  // The time of a message as the transcript shows it ("2:05 PM") and as it is spoken (with seconds).
  static QString timeText(std::int64_t timestampMs);
  static QString spokenTimeText(std::int64_t timestampMs);

  ChatViewModel& chatViewModel() { return *chat_; }

 Q_SIGNALS:
  void typingNotificationChanged();
  void sessionChanged();
  void storedFocusOnChatChanged();
  void unsentTextChanged();

 private:
  static ChatConversationModel::Entry entry(const ChatConversationMessage& message);
  void rebuildConversation();
  void followConversation();

  std::unique_ptr<ChatViewModel> chat_;
  std::unique_ptr<ChatInfoViewModel> chatInfo_;
  std::unique_ptr<ViewModelWithEvents<StateUserEvent, StateModel>> state_;
  std::unique_ptr<ViewModel<SessionModel>> session_;
  ChatConversationModel* conversation_;  // a child
};

}  // namespace orvanta
