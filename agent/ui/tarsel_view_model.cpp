#include "agent/ui/tarsel_view_model.h"

#include "agent/service/storage_key.h"
#include "agent/service/the_services.h"
#include "agent/service/the_storage_service.h"
#include "client/framework/qt/main_thread_executor.h"
#include "client/framework/registry/the_controller_service.h"
#include "client/framework/system/build_info.h"

namespace tarsel {
namespace {

QString text(std::string_view value) {
  return QString::fromUtf8(value.data(), static_cast<int>(value.size()));
}

}  // namespace

TarselViewModel::TarselViewModel(std::shared_ptr<TheServices> registry, QObject* parent)
    : ViewModelWithEvents(registry, parent), registry_(std::move(registry)) {
  // Until the loop's first value: no session running.
  model_.supportAppState = SupportAppStatus::notrunning;
  std::shared_ptr<orvanta::DataProviderService> provider;
  if (registry_)
    if (auto controller = registry_->controller())
      provider = controller->dataProvider();
  if (!provider)
    return;
  if (auto publisher = provider->getPublisher<TarselNotificationModel>()) {
    publisher->receiveOn(orvanta::mainThreadExecutor())
        .sink([this](const TarselNotificationModel& model) { applyToasts(model.notifications); })
        .store(toastSubscription_);
  }
}

TarselViewModel::~TarselViewModel() {
  toastSubscription_.clear();
}

void TarselViewModel::update(const TarselClientModel& model) {
  setDataModel(model);
  model_ = model;
  // An absent launch mode counts as not attended.
  isHideUIDisabled_ = model.launchMode == TarselClientModel::LaunchMode::attended;
  Q_EMIT stateChanged();
}

void TarselViewModel::applyToasts(std::vector<Toast> toasts) {
  toasts_ = std::move(toasts);
  Q_EMIT toastsChanged();
}

void TarselViewModel::applyForTesting(const TarselClientModel& model, std::vector<Toast> toasts) {
  update(model);
  applyToasts(std::move(toasts));
}

QString TarselViewModel::tarselState() const {
  return text(caseName(stateCase()));
}

QString TarselViewModel::supportSessionState() const {
  return text(description(model_.supportAppState));
}

QString TarselViewModel::groupKeyState() const {
  return text(caseName(groupKeyCase()));
}

void TarselViewModel::setDevelopmentMode(bool on) {
  if (developmentMode_ == on)
    return;
  developmentMode_ = on;
  Q_EMIT developmentModeChanged();
}

QStringList TarselViewModel::toasts() const {
  QStringList messages;
  for (const auto& toast : toasts_)
    messages.append(toast ? QString::fromStdString(toast->message) : QString());
  return messages;
}

QString TarselViewModel::sessionStatusText() const {
  return QString::fromStdString(tarsel::sessionStatusText(model_.supportAppState, groupKeyCase()));
}

QString TarselViewModel::sessionIcon() const {
  return QString::fromStdString(sessionIconName(stateCase(), model_.supportAppState));
}

QString TarselViewModel::agentStatusText() const {
  return QString::fromStdString(agentStatus(stateCase(), groupKeyCase()).text);
}

bool TarselViewModel::agentBusy() const {
  return agentStatus(stateCase(), groupKeyCase()).spinner;
}

bool TarselViewModel::showsRetry() const {
  return tarsel::showsRetry(stateCase());
}

QString TarselViewModel::versionLabel() const {
  const auto& build = orvanta::BuildInfo::main();
  return QString::fromStdString(tarsel::versionLabel(build.shortVersion, build.buildVersion));
}

void TarselViewModel::validateGroupKey(const QString& key) {
  send(TarselClientUserEvent{TarselClientUserEvent::ValidateGroupKey{trimmedGroupKey(key.toStdString())}});
}

void TarselViewModel::revalidateStoredGroupKey() {
  auto storage = registry_ ? registry_->storage() : nullptr;
  auto stored = storage ? storage->get(StorageKey::groupKey) : std::nullopt;
  if (!stored)
    return;
  send(TarselClientUserEvent{TarselClientUserEvent::ValidateGroupKey{trimmedGroupKey(*stored)}});
}

void TarselViewModel::showToast(const QString& message) {
  auto dispatch = eventDispatchService();
  if (!dispatch)
    return;
  auto toast = std::make_shared<const ToastNotification>(
      ToastNotification{message.toStdString(), ToastNotificationDuration::shortDuration, true});
  dispatch->sendAsync(TarselNotificationUserEvent{TarselNotificationUserEvent::Show{std::move(toast)}});
}

void TarselViewModel::showConnectionStatus() {
  showToast(QString::fromStdString(connectionStatusText(model_.state)));
}

void TarselViewModel::versionLabelClicked(bool shift, bool super, bool control) {
  if (togglesDevelopmentMode(shift, super, control))
    setDevelopmentMode(!developmentMode_);
}

int TarselViewModel::storedGroupKeyLength() const {
  auto storage = registry_ ? registry_->storage() : nullptr;
  auto stored = storage ? storage->get(StorageKey::groupKey) : std::nullopt;
  return stored ? static_cast<int>(QString::fromStdString(trimmedGroupKey(*stored)).size()) : 0;
}

int TarselViewModel::authMode() const {
  auto storage = registry_ ? registry_->storage() : nullptr;
  if (!storage)
    return 0;
  const auto mode = storage->get(StorageKey::authMode);
  // The password is deciphered only when the stored method does not say it all.
  if (!mode || *mode == "noauth" || *mode == "native" || *mode == "password")
    return authModeOf(mode, std::nullopt);
  return authModeOf(mode, storage->getDecrypted(StorageKey::password));
}

}  // namespace tarsel
