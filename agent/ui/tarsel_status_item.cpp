#include "agent/ui/tarsel_status_item.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

#include "agent/ui/permissions_view_model.h"
#include "agent/ui/tarsel_view_model.h"

namespace tarsel {
namespace {

// The two icons, drawn rather than shipped: a monitor whose screen is blue while all is well, red otherwise.
QIcon statusIcon(const std::string& name) {
  QPixmap pixmap(64, 64);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x30, 0x30, 0x30));
  painter.drawRoundedRect(QRectF(4, 8, 56, 40), 6, 6);
  painter.drawRect(QRectF(26, 48, 12, 6));
  painter.drawRoundedRect(QRectF(16, 54, 32, 4), 2, 2);
  painter.setBrush(name == "tarselIcon" ? QColor(0x2f, 0x80, 0xed) : QColor(0xe0, 0x3a, 0x3a));
  painter.drawRoundedRect(QRectF(9, 13, 46, 30), 3, 3);
  return QIcon(pixmap);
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
