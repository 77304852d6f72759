#include "client/ui/collaboration/qt/chat/chat_pane_model.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>

#include "client/ui/collaboration/chat_pane_rules.h"
#include "client/ui/collaboration/qt/chat/chat_environment.h"

namespace orvanta {
namespace {

std::string localize(std::string_view key) {
  return qtTrId(std::string(key).c_str()).toStdString();
}

QTime localTime(std::int64_t timestampMs) {
  return QDateTime::fromMSecsSinceEpoch(timestampMs).toLocalTime().time();
}

}  // namespace

int ChatConversationModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count();
}

QVariant ChatConversationModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= count())
    return {};
  const auto& entry = entries_[index.row()];
  switch (role) {
    case UserRole:
      return entry.user;
    case MessageRole:
      return entry.message;
    case TimeRole:
      return entry.time;
    case FromUserRole:
      return entry.fromUser;
    case AccessibleLabelRole:
      return entry.accessibleLabel;
    default:
      return {};
  }
}

QHash<int, QByteArray> ChatConversationModel::roleNames() const {
  return {{UserRole, "user"},
          {MessageRole, "message"},
          {TimeRole, "time"},
          {FromUserRole, "fromUser"},
          {AccessibleLabelRole, "accessibleLabel"}};
}

void ChatConversationModel::reset(QList<Entry> entries) {
  const int before = count();
  beginResetModel();
  entries_ = std::move(entries);
  endResetModel();
  if (count() != before)
    Q_EMIT countChanged();
}

void ChatConversationModel::removeFirst(int removed) {
  removed = std::min(removed, count());
  if (removed <= 0)
    return;
  beginRemoveRows(QModelIndex(), 0, removed - 1);
  entries_.remove(0, removed);
  endRemoveRows();
  Q_EMIT countChanged();
}

void ChatConversationModel::append(QList<Entry> added) {
  if (added.isEmpty())
    return;
  beginInsertRows(QModelIndex(), count(), count() + static_cast<int>(added.size()) - 1);
  entries_.append(std::move(added));
  endInsertRows();
  Q_EMIT countChanged();
}

ChatPaneModel::ChatPaneModel(QObject* parent) : ChatPaneModel(ChatEnvironment::current(), parent) {}

ChatPaneModel::ChatPaneModel(const ChatEnvironment& environment, QObject* parent)
    : QObject(parent), conversation_(new ChatConversationModel(this)) {
  chat_ = std::make_unique<ChatViewModel>(
      environment.services,
      ChatViewModel::Dependencies{*environment.shell, *environment.notifications, *environment.mainQueue});
  chatInfo_ = std::make_unique<ChatInfoViewModel>(environment.services);
  state_ = std::make_unique<ViewModelWithEvents<StateUserEvent, StateModel>>(environment.services);
  session_ = std::make_unique<ViewModel<SessionModel>>(environment.services);
  connect(chat_.get(), &ChatViewModel::conversationChanged, this, &ChatPaneModel::followConversation);
  connect(chatInfo_.get(), &ChatInfoViewModel::typingNotificationChanged, this,
          &ChatPaneModel::typingNotificationChanged);
  connect(state_.get(), &ViewModelBase::dataModelChanged, this, &ChatPaneModel::storedFocusOnChatChanged);
  connect(session_.get(), &ViewModelBase::dataModelChanged, this, &ChatPaneModel::sessionChanged);
  rebuildConversation();
}

ChatPaneModel::~ChatPaneModel() = default;

QString ChatPaneModel::typingNotification() const {
  return QString::fromStdString(chatInfo_->typingNotification().value_or(std::string()));
}

int ChatPaneModel::attendeeCount() const {
  return chatAttendeeCount(session_->dataModel());
}

bool ChatPaneModel::focusOnChatSwitch() const {
  return chatSessionFocusSwitch(session_->dataModel());
}

bool ChatPaneModel::storedFocusOnChat() const {
  return state_->dataModel().focusOnChat;
}

QString ChatPaneModel::unsentText() const {
  return QString::fromStdString(chat_->message());
}

void ChatPaneModel::addClientMessage(const QString& text) {
  chat_->addClientMessage(text.toStdString());
}

void ChatPaneModel::setUnsentText(const QString& text) {
  const std::string kept = chatUnsentCopy(text.toStdString());
  if (kept == chat_->message())
    return;
  chat_->setMessage(kept);
  if (!kept.empty())
    chatInfo_->userStartTyping();
  Q_EMIT unsentTextChanged();
}

void ChatPaneModel::addFocusOnChatValue(bool focusOnChat) {
  state_->send(StateUserEvent{StateUserEvent::AddFocusOnChatValue{focusOnChat}});
}

void ChatPaneModel::handleLatestMessage(int index, bool focusOnChat) {
  const auto& conversation = chat_->conversation();
  if (index < 0 || static_cast<std::size_t>(index) >= conversation.size())
    return;
  chat_->handleLatestMessage(conversation[static_cast<std::size_t>(index)], focusOnChat);
}

QString ChatPaneModel::timeText(std::int64_t timestampMs) {
  return QLocale().toString(localTime(timestampMs), QStringLiteral("h:mm AP"));
}

QString ChatPaneModel::spokenTimeText(std::int64_t timestampMs) {
  // The locale's own short time with seconds added, without the zone the long format brings.
  QString format = QLocale().timeFormat(QLocale::ShortFormat);
  if (!format.contains(QStringLiteral("ss")))
    format.replace(QStringLiteral("mm"), QStringLiteral("mm:ss"));
  return QLocale().toString(localTime(timestampMs), format);
}

ChatConversationModel::Entry ChatPaneModel::entry(const ChatConversationMessage& message) {
  const bool fromUser = message.userType == ChatConversationMessage::UserType::host;
  const std::string spoken = spokenTimeText(message.timestamp).toStdString();
  return {QString::fromStdString(message.user), QString::fromStdString(message.message),
          timeText(message.timestamp), fromUser,
          QString::fromStdString(
              chatMessageAccessibilityLabel(fromUser, message.user, message.message, spoken, localize))};
}

void ChatPaneModel::rebuildConversation() {
  QList<ChatConversationModel::Entry> list;
  const auto& messages = chat_->conversation();
  list.reserve(static_cast<qsizetype>(messages.size()));
  for (const auto& message : messages)
    list.append(entry(message));
  conversation_->reset(std::move(list));
}

void ChatPaneModel::followConversation() {
  // Rows already shown stay as they are: only the messages the model added are formatted and inserted.
  const auto& change = chat_->lastChange();
  const auto& messages = chat_->conversation();
  const auto kept = static_cast<std::size_t>(conversation_->count());
  if (change.rebuilt || change.removed > kept || kept - change.removed + change.added != messages.size()) {
    rebuildConversation();
    return;
  }
  conversation_->removeFirst(static_cast<int>(change.removed));
  QList<ChatConversationModel::Entry> added;
  added.reserve(static_cast<qsizetype>(change.added));
  for (std::size_t i = messages.size() - change.added; i < messages.size(); ++i)
    added.append(entry(messages[i]));
  conversation_->append(std::move(added));
}

}  // namespace orvanta
