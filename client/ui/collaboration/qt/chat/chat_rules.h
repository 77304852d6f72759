#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class QQmlEngine;
class QJSEngine;

namespace orvanta {

// The chat views' rules for QML (`ChatRules`): the input row's keys, the transcript's arrow keys, what is
// sent and kept, a message's links and its context menu, copying and opening links. Texts come from the
// translation tables. Main thread.
class ChatRules : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  // Focus inside the input row; the values of ChatInputFocus.
  enum Focus { None, Container, TextField, SendButton };
  Q_ENUM(Focus)

  explicit ChatRules(QObject* parent = nullptr) : QObject(parent) {}

  // What `key` (Qt.Key_Tab, Qt.Key_Backtab, Qt.Key_Space, Qt.Key_Return/Enter) does with focus `focus`:
  // {handled, focus, send, tabForward}; keys of no table give handled false.
  Q_INVOKABLE QVariantMap inputKey(int key, bool shift, int focus, bool textEmpty, bool enabled) const;
  Q_INVOKABLE bool sendButtonEnabled(bool enabled, bool textEmpty) const;
  Q_INVOKABLE double inputRowHeight(double fontScale) const;

  // The next selected position, or -1 (none); `selected` -1 is none.
  Q_INVOKABLE int moveSelection(int selected, int count, bool up) const;
  // The trimmed text to send; empty when there is nothing to send.
  Q_INVOKABLE QString textToSend(const QString& written) const;
  Q_INVOKABLE QString unsentCopy(const QString& written) const;
  Q_INVOKABLE QString transcriptHint(bool empty) const;
  Q_INVOKABLE int bubbleCorners(bool fromUser) const;

  // The message as [{text, url, link}], and as rich text for a bubble: every run escaped, links underlined
  // in `linkColor`.
  Q_INVOKABLE QVariantList tokens(const QString& message) const;
  Q_INVOKABLE QString tokenText(const QString& message, const QString& linkColor) const;
  // The bubble's menu: [{kind: "copy"|"separator"|"openLink", label, url}], the pointed-at text being the
  // selection `selection` or else the clipboard's text.
  Q_INVOKABLE QVariantList contextMenu(const QString& message, const QString& selection) const;
  // Puts the whole message on the clipboard.
  Q_INVOKABLE void copyText(const QString& text) const;
  // Hands a link to the desktop's opener when it may be opened (web and mail addresses only); true when it
  // was handed over.
  Q_INVOKABLE bool openLink(const QString& url) const;
  Q_INVOKABLE bool isOpenableLink(const QString& url) const;
};

}  // namespace orvanta
