#include "agent/ui/tarsel_status_item.h"

#include <QAction>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

#include "agent/ui/permissions_view_model.h"
#include "agent/ui/tarsel_view_model.h"
#include "client/ui/foundation/qt/product_icon.h"

namespace tarsel {
namespace {

// The product's icon; with a red badge while something keeps the agent from working.
QIcon statusIcon(const std::string& name) {
  return orvanta::productIcon(name != "tarselIcon");
}

}  // namespace

TarselStatusItem::TarselStatusItem(TarselViewModel& viewModel,
                                   PermissionsViewModel& permissions,
                                   Actions actions,
                                   QObject* parent)
    : QObject(parent),
      viewModel_(viewModel),
      permissions_(permissions),
      actions_(std::move(actions)),
      menu_(std::make_unique<QMenu>()) {
  for (const auto& item : tarselMenuItems(SupportAppStatus::unknown, false, false)) {
    auto* action = menu_->addAction(QString::fromStdString(item.text));
    const auto kind = item.action;
    connect(action, &QAction::triggered, this, [this, kind] {
      if (auto found = actions_.find(kind); found != actions_.end() && found->second)
        found->second();
    });
    items_[kind] = action;
  }
  connect(&viewModel_, &TarselViewModel::stateChanged, this, &TarselStatusItem::refresh);
  connect(&permissions_, &PermissionsViewModel::missingPermissionsChanged, this, &TarselStatusItem::refresh);
  refresh();
}

TarselStatusItem::~TarselStatusItem() {
  delete tray_;
}

bool TarselStatusItem::trayAvailable() {
  return QSystemTrayIcon::isSystemTrayAvailable();
}

void TarselStatusItem::show() {
  if (!tray_) {
    tray_ = new QSystemTrayIcon();
    tray_->setToolTip(QStringLiteral("Orvanta Tarsel"));
    tray_->setContextMenu(menu_.get());
    // The item is its menu: a left click opens it as a right click does (the desktop's own menu for a right
    // click, ours at the pointer for a left one).
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
      if (reason == QSystemTrayIcon::Trigger)
        menu_->popup(QCursor::pos());
    });
    tray_->setIcon(statusIcon(iconName_));
  }
  tray_->show();
}

void TarselStatusItem::refresh() {
  const auto name = statusIconName(!permissions_.missingPermissions().empty(), viewModel_.stateCase(),
                                   viewModel_.groupKeyCase());
  if (name != iconName_) {
    iconName_ = name;
    if (tray_)
      tray_->setIcon(statusIcon(iconName_));
  }
  for (const auto& item :
       tarselMenuItems(viewModel_.supportAppState(), viewModel_.hideUI(), viewModel_.isHideUIDisabled()))
    items_[item.action]->setEnabled(item.enabled);
}

}  // namespace tarsel
