#include "client/ui/statusbar/qt/status_bar_view_models.h"

#include <QGuiApplication>
#include <QRectF>

#include "client/backend/proxy/proxy_manager.h"
#include "client/config/command_line_arguments.h"
#include "client/framework/registry/view_model_registry.h"
#include "client/framework/screens/ov_screen_platform.h"
#include "client/transport/channels/transport_services.h"
#include "client/ui/collaboration/qt/chat_view_models.h"
#include "client/ui/remote_control/remote_control_view_model.h"
#include "client/ui/statusbar/qt/key_text.h"
#include "client/ui/statusbar/qt/session_view_model.h"
#include "client/ui/statusbar/qt/streaming_view_model.h"
#include "client/ui/transport/transport_view_model.h"

namespace orvanta {

namespace {

QString text(const std::string& value) {
  return QString::fromStdString(value);
}

QStringList texts(const std::vector<std::string>& values) {
  QStringList list;
  for (const auto& value : values)
    list.push_back(text(value));
  return list;
}

const Localize kLocalize = [](std::string_view key) { return keyText(key); };

ButtonFrame frameOf(const QRectF& rect) {
  return {rect.x(), rect.y(), rect.width(), rect.height()};
}

}  // namespace

StatusBarViewModels::StatusBarViewModels(QObject* parent)
    : StatusBarViewModels(view_model_registry::current(),
                          proxyUsersOf(view_model_registry::current()),
                          parent) {}

StatusBarViewModels::StatusBarViewModels(std::shared_ptr<Services> services,
                                         ProxyUserSources users,
                                         QObject* parent)
    : QObject(parent),
      streaming_(std::make_unique<StreamingViewModel>(services)),
      transport_(std::make_unique<TransportViewModel>(services)),
      remoteControl_(std::make_unique<RemoteControlViewModel>(services, false)),
      laserPointer_(std::make_unique<LaserPointerViewModel>(services)),
      users_(std::move(users)),
      screenReachable_(desktopScreenReachable()) {
  const auto relay = [this] { Q_EMIT changed(); };
  connect(streaming_.get(), &ViewModelBase::dataModelChanged, this, relay);
  connect(transport_.get(), &TransportViewModel::stateChanged, this, relay);
  connect(remoteControl_.get(), &RemoteControlViewModel::remoteControlOnChanged, this, relay);
  connect(remoteControl_.get(), &RemoteControlViewModel::accessibilityOnChanged, this, relay);
  connect(laserPointer_.get(), &LaserPointerViewModel::isLaserPointerOnChanged, this, relay);
  if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
      if (state == Qt::ApplicationActive)
        Q_EMIT applicationBecameActive();
    });
  }
}

StatusBarViewModels::~StatusBarViewModels() = default;

// The stored account may have been typed in this run or kept from an earlier one; the transport loop hands its
// proxy manager to the transport services when it starts.
ProxyUserSources StatusBarViewModels::proxyUsersOf(const std::shared_ptr<Services>& services) {
  auto& arguments = CommandLineArguments::shared();
  std::weak_ptr<Services> weak = services;
  return {arguments.proxyUsername(), arguments.proxyPassword().has_value(),
          [weak](const std::string& host) -> std::optional<std::string> {
            auto registry = weak.lock();
            auto transport = registry ? registry->transport() : nullptr;
            auto manager = transport ? transport->proxyManager() : nullptr;
            auto stored =
                manager ? manager->proxyCredentialsStorage().credentialsForHost(host) : std::nullopt;
            if (!stored)
              return std::nullopt;
            return stored->user;
          }};
}

void StatusBarViewModels::setSessionViewModel(SessionViewModel* viewModel) {
  if (session_ == viewModel)
    return;
  disconnect(sessionConnection_);
  session_ = viewModel;
  if (session_)
    sessionConnection_ =
        connect(session_, &ViewModelBase::dataModelChanged, this, [this] { Q_EMIT changed(); });
  Q_EMIT sessionViewModelChanged();
  Q_EMIT changed();
}

QObject* StatusBarViewModels::streamingObject() const {
  return streaming_.get();
}
QObject* StatusBarViewModels::remoteControlObject() const {
  return remoteControl_.get();
}
QObject* StatusBarViewModels::laserPointerObject() const {
  return laserPointer_.get();
}

StatusBarInputs StatusBarViewModels::inputs() const {
  StatusBarInputs in;
  in.hasRecordingPermissions = streaming_->hasRecordingPermissions();
  in.screenReachable = screenReachable_;
  in.remoteControlOn = remoteControl_->isRemoteControlOn();
  in.accessibilityOn = remoteControl_->isAccessibilityOn();
  in.laserPointerOn = laserPointer_->isLaserPointerOn();
  in.reconnecting = transport_->reconnecting();
  in.proxy = transport_->proxy();
  in.displayName = streaming_->currentDisplayName().toStdString();
  if (session_) {
    in.sessionPaused = session_->sessionPaused();
    in.onlyFileTransferMode = session_->onlyFileTransferMode();
    in.viewersString = session_->viewersString();
    in.remoteControllerAgentString = session_->remoteControllerAgentString();
    in.screenLaserPointerAgentString = session_->screenLaserPointerAgentString();
    in.recording = session_->recording();
    in.recordingOptOutConfirmed = session_->recordingOptOutConfirmed();
  }
  return in;
}

QString StatusBarViewModels::permissionWarning() const {
  switch (orvanta::permissionWarning(inputs())) {
    case PermissionWarning::none:
      return QStringLiteral("none");
    case PermissionWarning::screenRecording:
      return QStringLiteral("screenRecording");
    case PermissionWarning::accessibility:
      return QStringLiteral("accessibility");
  }
  return QStringLiteral("none");
}

QVariantMap StatusBarViewModels::permissionTexts() const {
  const auto keys = permissionWarningKeys(orvanta::permissionWarning(inputs()));
  const auto look = [](const std::string& key) { return key.empty() ? QString() : text(keyText(key)); };
  return {{"text", look(keys.text)},
          {"button", look(keys.button)},
          {"help", look(keys.help)},
          {"label", look(keys.label)},
          {"hint", look(keys.hint)}};
}

QVariantMap StatusBarViewModels::screenPermissionHelp() const {
  const auto help = screenPermissionHelpTexts(kLocalize);
  return {{"stepOne", text(help.stepOne)},
          {"stepTwo", text(help.stepTwo)},
          {"note", text(help.note)},
          {"settingsButton", text(help.settingsButton)}};
}

QString StatusBarViewModels::textElement() const {
  switch (statusTextElement(inputs())) {
    case StatusTextElement::none:
      return QStringLiteral("none");
    case StatusTextElement::sentence:
      return QStringLiteral("sentence");
    case StatusTextElement::activity:
      return QStringLiteral("activity");
  }
  return QStringLiteral("none");
}

QString StatusBarViewModels::textStyled() const {
  return text(styledText(statusTextContent(inputs(), kLocalize).runs));
}

QString StatusBarViewModels::textPlain() const {
  return text(plainText(statusTextContent(inputs(), kLocalize).runs));
}

QStringList StatusBarViewModels::textTooltips() const {
  return texts(statusTextContent(inputs(), kLocalize).tooltips);
}

QStringList StatusBarViewModels::textHelps() const {
  return texts(statusTextContent(inputs(), kLocalize).helps);
}

QString StatusBarViewModels::textAccessibilityLabel() const {
  return text(statusTextContent(inputs(), kLocalize).accessibilityLabel);
}

QVariantMap StatusBarViewModels::buttons(bool compact) const {
  const auto state = statusButtons(inputs(), compact);
  const auto keys = [](const StatusButtonKeys& k) {
    return QVariantMap{{"text", text(keyText(k.text))},
                       {"hint", text(keyText(k.hint))},
                       {"tooltip", text(keyText(k.tooltip))}};
  };
  return {{"showPause", state.showPause},     {"showStop", state.showStop},
          {"spacer", state.spacer},           {"pauseCorners", state.pauseCorners},
          {"stopCorners", state.stopCorners}, {"pause", keys(state.pause)},
          {"stop", keys(state.stop)},         {"stopsRemoteControl", state.stopsRemoteControl}};
}

QVariantMap StatusBarViewModels::icons() const {
  const auto state = statusIcons(inputs(), users_, kLocalize);
  return {{"visible", state.visible},
          {"screenTintRole", text(state.screenTintRole)},
          {"screenTooltip", state.visible ? text(keyText(state.screenTooltipKey)) : QString()},
          {"controlTintRole", text(state.controlTintRole)},
          {"controlTooltip", state.visible ? text(keyText(state.controlTooltipKey)) : QString()},
          {"controlLabel", text(state.controlLabel)},
          {"showsRecording", state.showsRecording},
          {"recordingTooltip", text(keyText("statusbar-tooltip-session-recording"))},
          {"proxyDescription", state.proxyDescription ? text(*state.proxyDescription) : QString()},
          {"proxyLabel", text(keyText("StatusBarProxyLabel"))},
          {"proxyHint", text(keyText("StatusBarProxyHint"))}};
}

QString StatusBarViewModels::layoutFor(double intrinsicWidth,
                                       double frameWidth,
                                       double permissionViewWidth) const {
  switch (statusBarLayout(intrinsicWidth, frameWidth, permissionViewWidth)) {
    case StatusBarLayout::oneRow:
      return QStringLiteral("oneRow");
    case StatusBarLayout::twoRowsWithPermission:
      return QStringLiteral("twoRowsWithPermission");
    case StatusBarLayout::twoRowsWithoutPermission:
      return QStringLiteral("twoRowsWithoutPermission");
  }
  return QStringLiteral("oneRow");
}

double StatusBarViewModels::heightFor(double frameWidth, double intrinsicWidth) const {
  return statusBarHeight(frameWidth, intrinsicWidth);
}

QVariant StatusBarViewModels::frameWidthAfterReport(double width,
                                                    double frameWidth,
                                                    double intrinsicWidth) const {
  if (auto next = orvanta::frameWidthAfterReport(width, frameWidth, intrinsicWidth))
    return *next;
  return {};
}

bool StatusBarViewModels::pauseButtonFrameMoved(const QRectF& last, const QRectF& reported) const {
  ButtonFrame stored = frameOf(last);
  return buttonFrameMoved(stored, frameOf(reported));
}

QString StatusBarViewModels::pauseBackgroundRole(bool hovered) const {
  return text(pauseButtonBackgroundRole(sessionPaused(), hovered));
}

QString StatusBarViewModels::pauseTextRole() const {
  return text(pauseButtonTextRole(sessionPaused()));
}

QString StatusBarViewModels::stopBackgroundRole(bool hovered) const {
  return text(stopButtonBackgroundRole(hovered));
}

namespace {

void run(StatusButtonAction action, SessionViewModel* session) {
  if (!session)
    return;
  switch (action) {
    case StatusButtonAction::none:
      break;
    case StatusButtonAction::pauseSession:
      session->pauseSession();
      break;
    case StatusButtonAction::resumeSession:
      session->resumeSession();
      break;
    case StatusButtonAction::stopRemoteControl:
      session->stopRemoteControl();
      break;
    case StatusButtonAction::stopLaserPointer:
      session->stopLaserPointer();
      break;
  }
}

}  // namespace

void StatusBarViewModels::togglePause() {
  if (session_)
    run(togglePauseAction(session_->sessionPaused()), session_);
}

void StatusBarViewModels::stopControl(bool remoteControlOn, bool laserPointerOn) {
  run(stopControlAction(remoteControlOn, laserPointerOn), session_);
}

void StatusBarViewModels::detectOtherAppCopies() {
  streaming_->detectOtherAppCopies();
}

void StatusBarViewModels::openAccessibilitySettings() {
  remoteControl_->openAccessibilitySettings();
}

void StatusBarViewModels::refreshAccessibilityStatus() {
  remoteControl_->refreshAccessibilityStatus();
}

void StatusBarViewModels::showProxyDetails() {
  const auto state = statusIcons(inputs(), users_, kLocalize);
  if (state.proxyDescription)
    transport_->showInformation(*state.proxyDescription);
}

}  // namespace orvanta
