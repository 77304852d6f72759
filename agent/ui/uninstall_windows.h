#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickView>

#include <functional>
#include <string>

#include "agent/ui/uninstall_view_rules.h"

class QQmlEngine;
class QWindow;

namespace tarsel {

// The uninstaller's windows: the confirmation (no title bar, centred, in front and active; at most one:
// opening it again replaces the open one) and the two result alerts (titled, centred, in front; a new alert
// replaces an open one); each above the configure window while that is open. Confirming closes the confirmation and then starts the removal from the event loop,
// so the window is gone before the administrator prompt blocks the main thread. Main thread.
class UninstallWindows final : public QObject {
  Q_OBJECT

 public:
  struct Actions {
    // The removal (`TarselUninstaller::uninstall`).
    std::function<void()> uninstall;
    // Ends the agent (closing the success alert).
    std::function<void()> quit;
    // The window the confirmation and the alerts must stay above (the configure window while it is open).
    std::function<QWindow*()> windowBelow;
  };

  UninstallWindows(QQmlEngine& engine, Actions actions, QObject* parent = nullptr);
  ~UninstallWindows() override;

  void showConfirmation();
  void showError(const std::string& message);
  void showUninstalled();

  // The open windows (tests).
  QQuickView* confirmation() const { return confirmation_; }
  QQuickView* alert() const { return alert_; }

 private Q_SLOTS:
  void confirmationClosed();
  void confirmationConfirmed();
  void alertClosed();

 private:
  QQuickView* makeView(const QString& file, const QVariantMap& properties);
  void showAlert(const UninstallAlertContent& content);
  void dispose(QPointer<QQuickView>& view);

  QQmlEngine& engine_;
  Actions actions_;
  QPointer<QQuickView> confirmation_;
  QPointer<QQuickView> alert_;
  bool alertQuits_ = false;
};

}  // namespace tarsel
