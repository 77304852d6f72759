#pragma once

#include <QObject>

#include "client/ui/collaboration/chat_application_shell.h"

class QWindow;

namespace orvanta {

// The application as the chat moves it, on Qt: the main window is the first window titled with the theme's
// application name, activation raises it, attention sets its urgency hint. The chat-tab notice is the
// `switchToChatTab` signal, which the session window's navigation connects to. Main thread.
class QtChatApplicationShell final : public QObject, public ChatApplicationShell {
  Q_OBJECT

 public:
  static QtChatApplicationShell& shared();
  explicit QtChatApplicationShell(QObject* parent = nullptr) : QObject(parent) {}

  bool isActive() const override;
  bool isHidden() const override;
  std::optional<bool> isMainWindowMinimized() const override;
  void activateIgnoringOtherApps() override;
  void bringMainWindowToFront() override;
  void postSwitchToChatTab() override { Q_EMIT switchToChatTab(); }
  void requestUserAttention() override;

 Q_SIGNALS:
  void switchToChatTab();

 private:
  static QWindow* mainWindow();
};

}  // namespace orvanta
