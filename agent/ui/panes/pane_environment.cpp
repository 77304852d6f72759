#include "agent/ui/panes/pane_environment.h"

#include "agent/service/tarsel_notification_controller.h"
#include "agent/service/the_services.h"
#include "agent/service/the_storage_service.h"
#include "client/framework/registry/the_controller_service.h"

namespace tarsel {
namespace {

PaneEnvironment& environment() {
  static PaneEnvironment value;
  return value;
}

}  // namespace

void PaneEnvironment::set(PaneEnvironment value) {
  environment() = std::move(value);
}

const PaneEnvironment& PaneEnvironment::current() {
  return environment();
}

std::shared_ptr<PaneServices> PaneEnvironment::paneServices() {
  const auto& value = current();
  if (value.services)
    return value.services;
  return std::make_shared<RegistryPaneServices>(value.registry);
}

RegistryPaneServices::RegistryPaneServices(std::shared_ptr<TheServices> registry)
    : registry_(std::move(registry)) {}

std::optional<std::string> RegistryPaneServices::get(StorageKey key) const {
  auto storage = registry_ ? registry_->storage() : nullptr;
  return storage ? storage->get(key) : std::nullopt;
}

void RegistryPaneServices::set(std::string value, StorageKey key) {
  if (auto storage = registry_ ? registry_->storage() : nullptr)
    storage->set(std::move(value), key);
}

std::optional<std::string> RegistryPaneServices::getDecrypted(StorageKey key) {
  auto storage = registry_ ? registry_->storage() : nullptr;
  return storage ? storage->getDecrypted(key) : std::nullopt;
}

void RegistryPaneServices::setEncrypted(std::string_view clear, StorageKey key) {
  if (auto storage = registry_ ? registry_->storage() : nullptr)
    storage->setEncrypted(clear, key);
}

void RegistryPaneServices::post(TarselClientUserEvent event) {
  auto controller = registry_ ? registry_->controller() : nullptr;
  if (auto dispatch = controller ? controller->eventDispatch() : nullptr)
    dispatch->sendAsync(std::move(event));
}

void RegistryPaneServices::showToast(std::string message) {
  auto controller = registry_ ? registry_->controller() : nullptr;
  auto dispatch = controller ? controller->eventDispatch() : nullptr;
  if (!dispatch)
    return;
  auto toast = std::make_shared<const ToastNotification>(
      ToastNotification{std::move(message), ToastNotificationDuration::shortDuration, true});
  dispatch->sendAsync(TarselNotificationUserEvent{TarselNotificationUserEvent::Show{std::move(toast)}});
}

}  // namespace tarsel
