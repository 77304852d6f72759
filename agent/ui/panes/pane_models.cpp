#include "agent/ui/panes/pane_models.h"

#include <QGuiApplication>
#include <QProcess>

#include <variant>

#include "agent/ui/panes/pane_environment.h"
#include "agent/ui/permissions_view_model.h"
#include "agent/ui/tarsel_view_model.h"
#include "client/logging/logging.h"

namespace tarsel {
namespace {

QString text(const std::string& value) {
  return QString::fromStdString(value);
}

UpdaterAccess environmentUpdater() {
  auto access = PaneEnvironment::current().updater;
  if (!access.logError)
    access.logError = [](std::string_view line) {
      orvanta::Logging::shared().logger().error("AppUpdater", std::string(line));
    };
  return access;
}

const TarselClientModel::UserData* userDataOf(const TarselClientModel::GroupKeyState& state) {
  const auto* valid = std::get_if<TarselClientModel::GroupKeyState::ValidatedGroupKey>(&state.value);
  return valid ? &valid->userData : nullptr;
}

}  // namespace

// --- settings ---

SettingsPaneModel::SettingsPaneModel(QObject* parent)
    : SettingsPaneModel(PaneEnvironment::paneServices(),
                        environmentUpdater(),
                        std::make_unique<TarselViewModel>(PaneEnvironment::current().registry),
                        nullptr,
                        parent) {
  // The pane's own permission check: once now, then only when asked (no timer).
  permissions_ = new PermissionsViewModel(false, PaneEnvironment::current().permissionChecks, this);
  connect(permissions_, &PermissionsViewModel::missingPermissionsChanged, this, &SettingsPaneModel::changed);
  // Back in the agent (perhaps from the desktop's settings): the permissions may have changed.
  if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
      if (state == Qt::ApplicationActive)
        checkPermissions();
    });
}

SettingsPaneModel::SettingsPaneModel(std::shared_ptr<PaneServices> services,
                                     UpdaterAccess updater,
                                     std::unique_ptr<TarselViewModel> viewModel,
                                     PermissionsViewModel* permissions,
                                     QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      viewModel_(std::move(viewModel)),
      permissions_(permissions) {
  form_ = std::make_unique<SettingsForm>(*services_, std::move(updater), [this] {
    ownState_ = TarselClientModel::GroupKeyState{TarselClientModel::GroupKeyState::Initial{}};
  });
  if (viewModel_) {
    lastLoopState_ = viewModel_->dataModel().groupKeyState;
    ownState_ = lastLoopState_;
    connect(viewModel_.get(), &TarselViewModel::stateChanged, this, &SettingsPaneModel::loopStateChanged);
  }
  if (permissions_)
    connect(permissions_, &PermissionsViewModel::missingPermissionsChanged, this,
            &SettingsPaneModel::changed);
}

SettingsPaneModel::~SettingsPaneModel() = default;

void SettingsPaneModel::loopStateChanged() {
  const auto state = viewModel_->dataModel().groupKeyState;
  if (state != lastLoopState_) {
    lastLoopState_ = state;
    ownState_ = state;
    form_->groupKey().stateChanged(state);
  }
  Q_EMIT changed();
}

QString SettingsPaneModel::deviceGroupKey() const {
  return text(form_->groupKey().fields().deviceGroupKey);
}

QString SettingsPaneModel::bullets() const {
  return text(form_->groupKey().bullets());
}

QString SettingsPaneModel::groupKeyState() const {
  const auto name = caseName(caseOf(ownState_));
  return QString::fromUtf8(name.data(), static_cast<int>(name.size()));
}

QString SettingsPaneModel::orgName() const {
  const auto* user = userDataOf(ownState_);
  return user ? text(user->name) : QString();
}

QString SettingsPaneModel::orgId() const {
  const auto* user = userDataOf(ownState_);
  return user ? QString::number(user->orgId) : QString();
}

QString SettingsPaneModel::label() const {
  return text(form_->label());
}

QString SettingsPaneModel::tags() const {
  return text(form_->tags());
}

bool SettingsPaneModel::isHideUIDisabled() const {
  return viewModel_ && viewModel_->isHideUIDisabled();
}

QStringList SettingsPaneModel::missingPermissions() const {
  return permissions_ ? permissions_->missingPermissionNames() : QStringList();
}

QString SettingsPaneModel::permissionsHeader() const {
  return permissions_ ? permissions_->header() : QString();
}

void SettingsPaneModel::load() {
  form_->load(viewModel_ && viewModel_->hideUI());
  Q_EMIT changed();
}

void SettingsPaneModel::groupKeyTextEdited(const QString& value) {
  form_->groupKey().textEdited(value.toStdString());
  Q_EMIT changed();
}

void SettingsPaneModel::groupKeyFocusChanged(bool focused) {
  form_->groupKey().focusChanged(focused);
  Q_EMIT changed();
}

void SettingsPaneModel::validatePressed() {
  form_->groupKey().validatePressed(ownState_);
  Q_EMIT changed();
}

void SettingsPaneModel::groupKeyReturnPressed() {
  form_->groupKey().returnPressed();
  Q_EMIT changed();
}

void SettingsPaneModel::helpPressed() {
  form_->groupKey().helpPressed();
  Q_EMIT changed();
}

void SettingsPaneModel::labelEdited(const QString& value) {
  form_->labelEdited(value.toStdString());
  Q_EMIT changed();
}

void SettingsPaneModel::tagsEdited(const QString& value) {
  form_->tagsEdited(value.toStdString());
  Q_EMIT changed();
}

void SettingsPaneModel::labelReturnPressed() {
  form_->labelReturnPressed();
}

void SettingsPaneModel::tagsReturnPressed() {
  form_->tagsReturnPressed();
}

void SettingsPaneModel::hideUIToggled(bool on) {
  form_->hideUIToggled(on);
  Q_EMIT changed();
}

void SettingsPaneModel::autoCheckForUpdatesToggled(bool on) {
  form_->autoCheckForUpdatesToggled(on);
  Q_EMIT changed();
}

void SettingsPaneModel::checkPermissions() {
  if (permissions_)
    permissions_->checkPermissions();
}

void SettingsPaneModel::openScreenRecordingSettings() {
  if (permissions_)
    permissions_->openScreenRecordingSettings();
}

void SettingsPaneModel::openRemoteControlSettings() {
  if (permissions_)
    permissions_->openRemoteControlSettings();
}

// --- security ---

SecurityPaneModel::SecurityPaneModel(QObject* parent)
    : SecurityPaneModel(PaneEnvironment::paneServices(),
                        PaneEnvironment::current().keyringAvailable,
                        parent) {}

SecurityPaneModel::SecurityPaneModel(std::shared_ptr<PaneServices> services,
                                     KeyringAvailable keyring,
                                     QObject* parent)
    : QObject(parent), services_(std::move(services)), form_(*services_), keyring_(std::move(keyring)) {
  checkKeyring();
}

void SecurityPaneModel::checkKeyring() {
  const auto available = keyring_ ? keyring_() : std::optional<bool>(true);
  if (!available) {
    if (!keyringTimer_) {
      keyringTimer_ = new QTimer(this);
      keyringTimer_->setInterval(500);
      connect(keyringTimer_, &QTimer::timeout, this, [this] { checkKeyring(); });
      keyringTimer_->start();
    }
    return;
  }
  if (keyringTimer_) {
    keyringTimer_->stop();
    keyringTimer_->deleteLater();
    keyringTimer_ = nullptr;
  }
  if (keyringMissing_ != !*available) {
    keyringMissing_ = !*available;
    Q_EMIT keyringChanged();
  }
}

SecurityPaneModel::~SecurityPaneModel() {
  form_.close();
}

QString SecurityPaneModel::selectedAuthMethod() const {
  return text(form_.selectedAuthMethod());
}

void SecurityPaneModel::selectMethod(const QString& method) {
  form_.selectMethod(method.toStdString());
  Q_EMIT changed();
}

QString SecurityPaneModel::password() const {
  return text(form_.password());
}

void SecurityPaneModel::setPassword(const QString& value) {
  form_.setPassword(value.toStdString());
  Q_EMIT changed();
}

QStringList SecurityPaneModel::authMethods() const {
  return {text(std::string(SecurityForm::kNone)), text(std::string(SecurityForm::kPassword))};
}

bool SecurityPaneModel::saveEnabled() const {
  return form_.saveEnabled();
}

void SecurityPaneModel::load() {
  form_.load();
  Q_EMIT changed();
}

void SecurityPaneModel::save() {
  form_.save();
  Q_EMIT changed();
}

void SecurityPaneModel::close() {
  form_.close();
  Q_EMIT changed();
}

// --- logs ---

LogsPaneModel::LogsPaneModel(QObject* parent) : LogsPaneModel(PaneEnvironment::paneServices(), parent) {}

LogsPaneModel::LogsPaneModel(std::shared_ptr<PaneServices> services, QObject* parent)
    : QObject(parent), services_(std::move(services)), form_(*services_) {}

LogsPaneModel::~LogsPaneModel() = default;

QString LogsPaneModel::uuid() const {
  return text(form_.uuid());
}

bool LogsPaneModel::hasLogFile() const {
  const auto& location = PaneEnvironment::current().logFileURL;
  return location && location().has_value();
}

void LogsPaneModel::load() {
  form_.load();
  Q_EMIT changed();
}

void LogsPaneModel::enableLogToggled(bool on) {
  form_.enableLogToggled(on);
  Q_EMIT changed();
}

void LogsPaneModel::uploadLogToggled(bool on) {
  form_.uploadLogToggled(on);
  Q_EMIT changed();
}

void LogsPaneModel::showLogs() {
  const auto& environment = PaneEnvironment::current();
  const auto file = environment.logFileURL ? environment.logFileURL() : std::nullopt;
  if (!file || !form_.showLogsEnabled())
    return;
  const auto bus = environment.sessionBus ? environment.sessionBus() : nullptr;
  std::function<bool(const std::vector<std::string>&)> spawn = environment.spawn;
  if (!spawn)
    spawn = [](const std::vector<std::string>& argv) {
      QStringList arguments;
      for (std::size_t i = 1; i < argv.size(); ++i)
        arguments.append(QString::fromStdString(argv[i]));
      return QProcess::startDetached(QString::fromStdString(argv.at(0)), arguments);
    };
  if (!revealInFileManager(*file, bus, spawn))
    orvanta::Logging::shared().logger().error("LogsView", "Could not show the log file in a file manager");
}

}  // namespace tarsel
