#include "client/ui/collaboration/qt/chat/chat_rules.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

#include <string>

#include "client/logging/logging.h"
#include "client/ui/collaboration/chat_message_tokens.h"
#include "client/ui/collaboration/chat_pane_rules.h"

namespace orvanta {
namespace {

std::string chatRulesLocalize(std::string_view key) {
  return qtTrId(std::string(key).c_str()).toStdString();
}

std::string utf8(const QString& text) {
  return text.toStdString();
}

QString qs(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

QVariantMap ChatRules::inputKey(int key, bool shift, int focus, bool textEmpty, bool enabled) const {
  std::optional<ChatInputKey> which;
  switch (key) {
    case Qt::Key_Tab:
      which = ChatInputKey::tab;
      break;
    case Qt::Key_Backtab:
      which = ChatInputKey::backtab;
      break;
    case Qt::Key_Space:
      which = ChatInputKey::space;
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      which = ChatInputKey::returnKey;
      break;
    default:
      break;
  }
  if (!which || focus < None || focus > SendButton)
    return {{"handled", false}, {"focus", focus}, {"send", false}, {"tabForward", false}};
  const auto outcome =
      chatInputKeyOutcome(*which, shift, static_cast<ChatInputFocus>(focus), textEmpty, enabled);
  return {{"handled", outcome.handled},
          {"focus", static_cast<int>(outcome.focus)},
          {"send", outcome.send},
          {"tabForward", outcome.tabForward}};
}

bool ChatRules::sendButtonEnabled(bool enabled, bool textEmpty) const {
  return chatSendButtonEnabled(enabled, textEmpty);
}

double ChatRules::inputRowHeight(double fontScale) const {
  return chatInputRowHeight(fontScale);
}

int ChatRules::moveSelection(int selected, int count, bool up) const {
  const auto next = moveChatSelection(selected < 0 ? std::nullopt : std::optional<int>(selected), count, up);
  return next.value_or(-1);
}

QString ChatRules::textToSend(const QString& written) const {
  return qs(chatTextToSend(utf8(written)).value_or(std::string()));
}

QString ChatRules::unsentCopy(const QString& written) const {
  return qs(chatUnsentCopy(utf8(written)));
}

QString ChatRules::transcriptHint(bool empty) const {
  return qs(chatTranscriptHint(empty, chatRulesLocalize));
}

int ChatRules::bubbleCorners(bool fromUser) const {
  return chatBubbleRoundedCorners(fromUser ? ChatBubbleSide::left : ChatBubbleSide::right);
}

QVariantList ChatRules::tokens(const QString& message) const {
  QVariantList list;
  for (const auto& token : parseMessageTokens(utf8(message))) {
    list.append(QVariantMap{{"text", qs(token.text)},
                            {"url", qs(token.url)},
                            {"link", token.kind == ChatMessageToken::Kind::link}});
  }
  return list;
}

QString ChatRules::tokenText(const QString& message, const QString& linkColor) const {
  QString html;
  for (const auto& token : parseMessageTokens(utf8(message))) {
    const QString text = qs(token.text).toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    if (token.kind == ChatMessageToken::Kind::text) {
      html += text;
      continue;
    }
    // Drawn as a link, not made one: links open from the bubble's menu, never on a click.
    html += QStringLiteral("<span style=\"color:%1; text-decoration: underline;\">%2</span>")
                .arg(linkColor.toHtmlEscaped(), text);
  }
  // Keep runs of blanks as written.
  return QStringLiteral("<span style=\"white-space: pre-wrap;\">") + html + QStringLiteral("</span>");
}

QVariantList ChatRules::contextMenu(const QString& message, const QString& selection) const {
  std::optional<std::string> clipboard;
  if (auto* board = QGuiApplication::clipboard()) {
    const QString text = board->text();
    if (!text.isNull())
      clipboard = utf8(text);
  }
  const auto pointedAt = selectedOrCopiedText(
      selection.isEmpty() ? std::nullopt : std::optional<std::string>(utf8(selection)), clipboard);
  QVariantList items;
  for (const auto& item : chatMessageContextMenu(utf8(message), pointedAt, chatRulesLocalize)) {
    // A link the desktop could not make an address of gets no item either.
    if (item.kind == ChatMenuItem::Kind::openLink && !isOpenableLink(qs(item.url)))
      continue;
    const char* kind = item.kind == ChatMenuItem::Kind::copy        ? "copy"
                       : item.kind == ChatMenuItem::Kind::separator ? "separator"
                                                                    : "openLink";
    items.append(
        QVariantMap{{"kind", QString::fromLatin1(kind)}, {"label", qs(item.label)}, {"url", qs(item.url)}});
  }
  return items;
}

void ChatRules::copyText(const QString& text) const {
  if (auto* board = QGuiApplication::clipboard()) {
    board->clear();
    board->setText(text);
  }
}

bool ChatRules::isOpenableLink(const QString& url) const {
  if (!isOpenableChatLink(utf8(url)))
    return false;
  return QUrl(url, QUrl::StrictMode).isValid();
}

bool ChatRules::openLink(const QString& url) const {
  if (!isOpenableLink(url)) {
    Logging::shared().logger().warning("ChatViewModel", "A chat link that may not be opened was refused.");
    return false;
  }
  // The result is not acted on: a desktop without a handler just shows nothing.
  QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode));
  return true;
}

}  // namespace orvanta
