#include "agent/ui/permissions_view_model.h"

#include <QMetaObject>
#include <QPointer>

#include "agent/ui/tarsel_ui_rules.h"
#include "client/logging/logging.h"

namespace tarsel {

PermissionsViewModel::PermissionsViewModel(bool startTimer, Checks checks, QObject* parent)
    : QObject(parent), checks_(std::move(checks)) {
  QMetaObject::invokeMethod(
      this,
      [this, startTimer] {
        if (startTimer)
          this->startTimer();
        else
          checkPermissions();
      },
      Qt::QueuedConnection);
}

void PermissionsViewModel::startTimer() {
  timer_ = new QTimer(this);
  timer_->setInterval(2000);
  connect(timer_, &QTimer::timeout, this, &PermissionsViewModel::checkPermissions);
  timer_->start();
  // The first check does not wait for the interval.
  checkPermissions();
}

void PermissionsViewModel::checkPermissions() {
  std::vector<AppPermission> missing;
  if (!checks_.screenCaptureGranted || !checks_.screenCaptureGranted())
    missing.push_back(AppPermission::screenRecording);
  if (!checks_.remoteControlGranted || !checks_.remoteControlGranted())
    missing.push_back(AppPermission::accessibility);
  missing_ = std::move(missing);
  Q_EMIT missingPermissionsChanged();
}

QStringList PermissionsViewModel::missingPermissionNames() const {
  QStringList names;
  for (auto permission : missing_)
    names.append(permission == AppPermission::screenRecording ? QStringLiteral("screenRecording")
                                                              : QStringLiteral("accessibility"));
  return names;
}

QString PermissionsViewModel::header() const {
  return QString::fromStdString(permissionsHeader(missing_.size()));
}

void PermissionsViewModel::openScreenRecordingSettings() {
  orvanta::Logging::shared().logger().info("Permissions",
                                           "Screen recording is granted by the X server; no settings page");
}

void PermissionsViewModel::openRemoteControlSettings() {
  orvanta::Logging::shared().logger().info(
      "Permissions", "Remote control needs the X server's XTEST extension; no settings page");
}

}  // namespace tarsel
