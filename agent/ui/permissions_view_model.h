#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <vector>

namespace tarsel {

// The two permissions remote support depends on, in the order they are listed.
enum class AppPermission { screenRecording, accessibility };

// Checks, without ever asking the person, whether the agent may capture the screen and control input, and
// publishes the ones still missing (screen recording first). The application's instance re-checks every 2 s;
// a settings pane's instance checks once and when asked. The first check runs from the main queue after
// construction, so the list starts empty. Main thread.
class PermissionsViewModel final : public QObject {
  Q_OBJECT
  Q_PROPERTY(QStringList missingPermissions READ missingPermissionNames NOTIFY missingPermissionsChanged)
  Q_PROPERTY(QString header READ header NOTIFY missingPermissionsChanged)

 public:
  struct Checks {
    std::function<bool()> screenCaptureGranted;  // platform/x11's capture permission
    std::function<bool()> remoteControlGranted;  // input injection available (XTest)
  };

  PermissionsViewModel(bool startTimer, Checks checks, QObject* parent = nullptr);

  const std::vector<AppPermission>& missingPermissions() const { return missing_; }
  QStringList missingPermissionNames() const;
  QString header() const;

  // Runs the check and publishes its result, also when it did not change.
  Q_INVOKABLE void checkPermissions();
  // The settings buttons: the desktop has no settings page for these, so they only log.
  Q_INVOKABLE void openScreenRecordingSettings();
  Q_INVOKABLE void openRemoteControlSettings();

 Q_SIGNALS:
  void missingPermissionsChanged();

 private:
  void startTimer();

  Checks checks_;
  std::vector<AppPermission> missing_;
  QTimer* timer_ = nullptr;
};

}  // namespace tarsel
