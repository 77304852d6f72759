#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>

#include "client/ui/statusbar/status_bar_rules.h"

namespace orvanta {

class Services;
class SessionViewModel;
class StreamingViewModel;
class TransportViewModel;
class RemoteControlViewModel;
class LaserPointerViewModel;

// The view models one session status bar owns and hands to its five parts (streaming, transport, remote
// control, laser pointer, made once on the process's registry), with the session view model the bar is given,
// and what the parts show of them: every text, tooltip, colour role, visibility and the buttons' shapes, from
// the status bar's rules, recomputed whenever one of them changes. The parts' actions go through it to the
// view models. Main thread.
class StatusBarViewModels : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(orvanta::SessionViewModel* sessionViewModel READ sessionViewModel WRITE setSessionViewModel
                 NOTIFY sessionViewModelChanged)
  Q_PROPERTY(QObject* streamingViewModel READ streamingObject CONSTANT)
  Q_PROPERTY(QObject* remoteControlViewModel READ remoteControlObject CONSTANT)
  Q_PROPERTY(QObject* laserPointerViewModel READ laserPointerObject CONSTANT)

  Q_PROPERTY(QString permissionWarning READ permissionWarning NOTIFY changed)
  Q_PROPERTY(QVariantMap permissionTexts READ permissionTexts NOTIFY changed)
  Q_PROPERTY(QVariantMap screenPermissionHelp READ screenPermissionHelp NOTIFY changed)

  Q_PROPERTY(QString textElement READ textElement NOTIFY changed)
  Q_PROPERTY(QString textStyled READ textStyled NOTIFY changed)
  Q_PROPERTY(QString textPlain READ textPlain NOTIFY changed)
  Q_PROPERTY(QStringList textTooltips READ textTooltips NOTIFY changed)
  Q_PROPERTY(QStringList textHelps READ textHelps NOTIFY changed)
  Q_PROPERTY(QString textAccessibilityLabel READ textAccessibilityLabel NOTIFY changed)

  Q_PROPERTY(QVariantMap buttonsCompact READ buttonsCompact NOTIFY changed)
  Q_PROPERTY(QVariantMap buttonsSpread READ buttonsSpread NOTIFY changed)
  Q_PROPERTY(bool sessionPaused READ sessionPaused NOTIFY changed)
  Q_PROPERTY(bool remoteControlOn READ remoteControlOn NOTIFY changed)
  Q_PROPERTY(bool laserPointerOn READ laserPointerOn NOTIFY changed)

  Q_PROPERTY(bool showsReconnect READ showsReconnect NOTIFY changed)

  Q_PROPERTY(QVariantMap icons READ icons NOTIFY changed)

 public:
  // The parts' view models on the view models' registry (view_model_registry.h), as the views make them.
  explicit StatusBarViewModels(QObject* parent = nullptr);
  // On `services`; `users` tells where a proxy user name comes from.
  StatusBarViewModels(std::shared_ptr<Services> services, ProxyUserSources users, QObject* parent = nullptr);

  // The proxy user of the command line, else the account stored for the proxy's host, read through the proxy
  // manager of `services`' transport services.
  static ProxyUserSources proxyUsersOf(const std::shared_ptr<Services>& services);
  ~StatusBarViewModels() override;

  SessionViewModel* sessionViewModel() const { return session_; }
  void setSessionViewModel(SessionViewModel* viewModel);
  StreamingViewModel& streaming() const { return *streaming_; }
  TransportViewModel& transport() const { return *transport_; }
  RemoteControlViewModel& remoteControl() const { return *remoteControl_; }
  LaserPointerViewModel& laserPointer() const { return *laserPointer_; }
  QObject* streamingObject() const;
  QObject* remoteControlObject() const;
  QObject* laserPointerObject() const;

  // What the rules read, at this moment.
  StatusBarInputs inputs() const;

  QString permissionWarning() const;
  QVariantMap permissionTexts() const;
  QVariantMap screenPermissionHelp() const;
  QString textElement() const;
  QString textStyled() const;
  QString textPlain() const;
  QStringList textTooltips() const;
  QStringList textHelps() const;
  QString textAccessibilityLabel() const;
  QVariantMap buttonsCompact() const { return buttons(true); }
  QVariantMap buttonsSpread() const { return buttons(false); }
  bool sessionPaused() const { return inputs().sessionPaused; }
  bool remoteControlOn() const { return inputs().remoteControlOn; }
  bool laserPointerOn() const { return inputs().laserPointerOn; }
  bool showsReconnect() const { return showsReconnectIndicator(inputs()); }
  QVariantMap icons() const;

  // The bar's layout rules for its views.
  Q_INVOKABLE QString layoutFor(double intrinsicWidth, double frameWidth, double permissionViewWidth) const;
  Q_INVOKABLE double heightFor(double frameWidth, double intrinsicWidth) const;
  // The new frame width after a width report, or undefined.
  Q_INVOKABLE QVariant frameWidthAfterReport(double width, double frameWidth, double intrinsicWidth) const;
  // Whether a new frame of the pause button should move the screen reader's focus off and back.
  Q_INVOKABLE bool pauseButtonFrameMoved(const QRectF& last, const QRectF& reported) const;
  Q_INVOKABLE QString pauseBackgroundRole(bool hovered) const;
  Q_INVOKABLE QString pauseTextRole() const;
  Q_INVOKABLE QString stopBackgroundRole(bool hovered) const;

  // The parts' actions.
  Q_INVOKABLE void togglePause();
  // With remote control and laser pointer as the button was built with.
  Q_INVOKABLE void stopControl(bool remoteControlOn, bool laserPointerOn);
  Q_INVOKABLE void detectOtherAppCopies();
  Q_INVOKABLE void openAccessibilitySettings();
  Q_INVOKABLE void refreshAccessibilityStatus();
  Q_INVOKABLE void showProxyDetails();

 Q_SIGNALS:
  void sessionViewModelChanged();
  // After any of the view models changed.
  void changed();
  // Each time the application becomes the active one: the parts read the accessibility permission again.
  void applicationBecameActive();

 private:
  QVariantMap buttons(bool compact) const;

  std::unique_ptr<StreamingViewModel> streaming_;
  std::unique_ptr<TransportViewModel> transport_;
  std::unique_ptr<RemoteControlViewModel> remoteControl_;
  std::unique_ptr<LaserPointerViewModel> laserPointer_;
  QPointer<SessionViewModel> session_;
  QMetaObject::Connection sessionConnection_;
  ProxyUserSources users_;
  // Read once: a session does not change from X11 to Wayland under a running program.
  bool screenReachable_ = true;
};

}  // namespace orvanta
