#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

#include "agent/service/tarsel_client_model.h"
#include "agent/ui/panes/logs_form.h"
#include "agent/ui/panes/pane_services.h"
#include "agent/ui/panes/security_form.h"
#include "agent/ui/panes/settings_form.h"

namespace tarsel {

class PermissionsViewModel;
class TarselViewModel;

// The Qt faces of the three panes for their QML views: each forwards the view's actions to its plain rules
// and republishes the fields. Made by the views (QML) from PaneEnvironment; each has view models of its own.
// Main thread only.

class SettingsPaneModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString deviceGroupKey READ deviceGroupKey NOTIFY changed)
  Q_PROPERTY(bool showMaskedGroupKey READ showMaskedGroupKey NOTIFY changed)
  Q_PROPERTY(QString bullets READ bullets NOTIFY changed)
  Q_PROPERTY(bool showsPlaceholder READ showsPlaceholder NOTIFY changed)
  Q_PROPERTY(bool validateEnabled READ validateEnabled NOTIFY changed)
  Q_PROPERTY(QString groupKeyState READ groupKeyState NOTIFY changed)
  Q_PROPERTY(QString orgName READ orgName NOTIFY changed)
  Q_PROPERTY(QString orgId READ orgId NOTIFY changed)
  Q_PROPERTY(bool invalidKeyPopoverPresented READ invalidKeyPopoverPresented NOTIFY changed)
  Q_PROPERTY(QString label READ label NOTIFY changed)
  Q_PROPERTY(QString tags READ tags NOTIFY changed)
  Q_PROPERTY(bool hideUI READ hideUI NOTIFY changed)
  Q_PROPERTY(bool isHideUIDisabled READ isHideUIDisabled NOTIFY changed)
  Q_PROPERTY(bool autoCheckForUpdates READ autoCheckForUpdates NOTIFY changed)
  Q_PROPERTY(QStringList missingPermissions READ missingPermissions NOTIFY changed)
  Q_PROPERTY(QString permissionsHeader READ permissionsHeader NOTIFY changed)

 public:
  explicit SettingsPaneModel(QObject* parent = nullptr);
  // Tests: given services and view models.
  SettingsPaneModel(std::shared_ptr<PaneServices> services,
                    UpdaterAccess updater,
                    std::unique_ptr<TarselViewModel> viewModel,
                    PermissionsViewModel* permissions,
                    QObject* parent = nullptr);
  ~SettingsPaneModel() override;

  QString deviceGroupKey() const;
  bool showMaskedGroupKey() const { return form_->groupKey().fields().showMaskedGroupKey; }
  QString bullets() const;
  bool showsPlaceholder() const { return form_->groupKey().showsPlaceholder(); }
  bool validateEnabled() const { return form_->groupKey().validateEnabled(ownState_); }
  // "initial", "validatingGroupKey", "validatedGroupKey" or "invalidGroupKey": the pane's own state.
  QString groupKeyState() const;
  QString orgName() const;
  QString orgId() const;
  bool invalidKeyPopoverPresented() const { return form_->groupKey().fields().invalidKeyPopoverPresented; }
  QString label() const;
  QString tags() const;
  bool hideUI() const { return form_->hideUI(); }
  bool isHideUIDisabled() const;
  bool autoCheckForUpdates() const { return form_->autoCheckForUpdates(); }
  QStringList missingPermissions() const;
  QString permissionsHeader() const;

  // Each showing of the pane.
  Q_INVOKABLE void load();
  Q_INVOKABLE void groupKeyTextEdited(const QString& text);
  Q_INVOKABLE void groupKeyFocusChanged(bool focused);
  Q_INVOKABLE void validatePressed();
  Q_INVOKABLE void groupKeyReturnPressed();
  Q_INVOKABLE void helpPressed();
  Q_INVOKABLE void labelEdited(const QString& text);
  Q_INVOKABLE void tagsEdited(const QString& text);
  Q_INVOKABLE void labelReturnPressed();
  Q_INVOKABLE void tagsReturnPressed();
  Q_INVOKABLE void hideUIToggled(bool on);
  Q_INVOKABLE void autoCheckForUpdatesToggled(bool on);
  // The application became active again.
  Q_INVOKABLE void checkPermissions();
  Q_INVOKABLE void openScreenRecordingSettings();
  Q_INVOKABLE void openRemoteControlSettings();

 Q_SIGNALS:
  void changed();

 private:
  void loopStateChanged();

  std::shared_ptr<PaneServices> services_;
  std::unique_ptr<TarselViewModel> viewModel_;
  PermissionsViewModel* permissions_ = nullptr;
  std::unique_ptr<SettingsForm> form_;
  // The pane's own group-key state: the loop's, except that showing the pane without a stored key sets it
  // back to `initial`.
  TarselClientModel::GroupKeyState ownState_;
  TarselClientModel::GroupKeyState lastLoopState_;
};

class SecurityPaneModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString selectedAuthMethod READ selectedAuthMethod WRITE selectMethod NOTIFY changed)
  Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
  Q_PROPERTY(QStringList authMethods READ authMethods CONSTANT)
  Q_PROPERTY(bool passwordFieldEnabled READ passwordFieldEnabled NOTIFY changed)
  Q_PROPERTY(bool isPasswordMissing READ isPasswordMissing NOTIFY changed)
  Q_PROPERTY(bool saveEnabled READ saveEnabled NOTIFY changed)
  Q_PROPERTY(bool keyringMissing READ keyringMissing NOTIFY keyringChanged)

 public:
  using KeyringAvailable = std::function<std::optional<bool>()>;

  explicit SecurityPaneModel(QObject* parent = nullptr);
  // `keyring`: whether the desktop's keyring was reached (none while it is still asked); unset: reached.
  explicit SecurityPaneModel(std::shared_ptr<PaneServices> services,
                             KeyringAvailable keyring = {},
                             QObject* parent = nullptr);
  ~SecurityPaneModel() override;

  QString selectedAuthMethod() const;
  void selectMethod(const QString& method);
  QString password() const;
  void setPassword(const QString& password);
  QStringList authMethods() const;
  bool passwordFieldEnabled() const { return form_.passwordFieldEnabled(); }
  bool isPasswordMissing() const { return form_.isPasswordMissing(); }
  bool saveEnabled() const;
  // No keyring answered: the device key (and proxy passwords) cannot be kept. False while it is still asked.
  bool keyringMissing() const { return keyringMissing_; }

  Q_INVOKABLE void load();
  Q_INVOKABLE void save();
  // The pane goes: the typed password is dropped.
  Q_INVOKABLE void close();

 Q_SIGNALS:
  void changed();
  void keyringChanged();

 private:
  // Reads the keyring's state; while it is unknown, again a little later.
  void checkKeyring();

  std::shared_ptr<PaneServices> services_;
  mutable SecurityForm form_;
  KeyringAvailable keyring_;
  bool keyringMissing_ = false;
  QTimer* keyringTimer_ = nullptr;
};

class LogsPaneModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool enableLog READ enableLog NOTIFY changed)
  Q_PROPERTY(bool uploadLog READ uploadLog NOTIFY changed)
  Q_PROPERTY(QString uuid READ uuid NOTIFY changed)
  Q_PROPERTY(bool hasLogFile READ hasLogFile NOTIFY changed)
  Q_PROPERTY(bool showLogsEnabled READ showLogsEnabled NOTIFY changed)

 public:
  explicit LogsPaneModel(QObject* parent = nullptr);
  explicit LogsPaneModel(std::shared_ptr<PaneServices> services, QObject* parent = nullptr);
  ~LogsPaneModel() override;

  bool enableLog() const { return form_.enableLog(); }
  bool uploadLog() const { return form_.uploadLog(); }
  QString uuid() const;
  // The file-manager button is there only while today's log file is known.
  bool hasLogFile() const;
  bool showLogsEnabled() const { return form_.showLogsEnabled(); }

  Q_INVOKABLE void load();
  Q_INVOKABLE void enableLogToggled(bool on);
  Q_INVOKABLE void uploadLogToggled(bool on);
  Q_INVOKABLE void showLogs();

 Q_SIGNALS:
  void changed();

 private:
  std::shared_ptr<PaneServices> services_;
  LogsForm form_;
};

}  // namespace tarsel
