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

ChatConversationModel::ChatConversationModel(Formatter formatter, QObject* parent)
    : QAbstractListModel(parent), formatter_(formatter) {}

int ChatConversationModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count();
}

const ChatConversationModel::Entry& ChatConversationModel::entry(int row) const {
  const Row& kept = rows_[row];
  if (!kept.shown)
    kept.shown = formatter_(kept.message);
  return *kept.shown;
}

QVariant ChatConversationModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= count())
    return {};
  if (role < UserRole || role > AccessibleLabelRole)
    return {};
  const auto& shown = entry(index.row());
  switch (role) {
    case UserRole:
      return shown.user;
    case MessageRole:
      return shown.message;
    case TimeRole:
      return shown.time;
    case FromUserRole:
      return shown.fromUser;
    case AccessibleLabelRole:
      return shown.accessibleLabel;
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

void ChatConversationModel::reset(std::vector<ChatConversationMessage> messages) {
  const int before = count();
  beginResetModel();
  rows_.clear();
  rows_.reserve(static_cast<qsizetype>(messages.size()));
  for (auto& message : messages)
    rows_.append(Row{std::move(message), std::nullopt});
  endResetModel();
  if (count() != before)
    Q_EMIT countChanged();
}

void ChatConversationModel::removeFirst(int removed) {
  removed = std::min(removed, count());
  if (removed <= 0)
    return;
  beginRemoveRows(QModelIndex(), 0, removed - 1);
  rows_.remove(0, removed);
  endRemoveRows();
  Q_EMIT countChanged();
}

void ChatConversationModel::append(std::vector<ChatConversationMessage> added) {
  if (added.empty())
    return;
  beginInsertRows(QModelIndex(), count(), count() + static_cast<int>(added.size()) - 1);
  for (auto& message : added)
    rows_.append(Row{std::move(message), std::nullopt});
  endInsertRows();
  Q_EMIT countChanged();
}

ChatPaneModel::ChatPaneModel(QObject* parent) : ChatPaneModel(ChatEnvironment::current(), parent) {}

ChatPaneModel::ChatPaneModel(const ChatEnvironment& environment, QObject* parent)
    : QObject(parent), conversation_(new ChatConversationModel(&ChatPaneModel::entry, this)) {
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
  conversation_->reset(chat_->conversation());
}

void ChatPaneModel::followConversation() {
  // Rows already shown stay as they are: only the messages the model added are inserted.
  const auto& change = chat_->lastChange();
  const auto& messages = chat_->conversation();
  const auto kept = static_cast<std::size_t>(conversation_->count());
  if (change.rebuilt || change.removed > kept || kept - change.removed + change.added != messages.size()) {
    rebuildConversation();
    return;
  }
  conversation_->removeFirst(static_cast<int>(change.removed));
  conversation_->append(std::vector<ChatConversationMessage>(
      messages.end() - static_cast<std::ptrdiff_t>(change.added), messages.end()));
}

}  // namespace orvanta
