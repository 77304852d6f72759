#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>

#include "agent/ui/tarsel_ui_rules.h"

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace tarsel {

class PermissionsViewModel;
class TarselViewModel;

// The agent's status item: an icon in the desktop's tray (the status-notifier protocol where the desktop
// speaks it) with the agent's menu, opened by either button. The icon and the items' enabling follow the
// application's view models.
// Main thread; needs a QApplication.
class TarselStatusItem final : public QObject {
  Q_OBJECT

 public:
  using Actions = std::map<TarselMenuAction, std::function<void()>>;

  TarselStatusItem(TarselViewModel& viewModel,
                   PermissionsViewModel& permissions,
                   Actions actions,
                   QObject* parent = nullptr);
  ~TarselStatusItem() override;

  // Whether the desktop has a tray to show the item in.
  static bool trayAvailable();
  void show();

  // The icon's name and the menu as shown now (tests).
  const std::string& iconName() const { return iconName_; }
  QMenu* menu() const { return menu_.get(); }

 private:
  void refresh();

  TarselViewModel& viewModel_;
  PermissionsViewModel& permissions_;
  Actions actions_;
  std::unique_ptr<QMenu> menu_;
  std::map<TarselMenuAction, QAction*> items_;
  QSystemTrayIcon* tray_ = nullptr;
  std::string iconName_;
};

}  // namespace tarsel
