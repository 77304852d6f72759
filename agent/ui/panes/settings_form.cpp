#include "agent/ui/panes/settings_form.h"

#include "client/update/updater_object.h"

namespace tarsel {

SettingsForm::SettingsForm(PaneServices& services,
                           UpdaterAccess updater,
                           std::function<void()> resetOwnGroupKeyState)
    : services_(services),
      updaterAccess_(std::move(updater)),
      groupKey_(services, std::move(resetOwnGroupKeyState)) {}

std::shared_ptr<orvanta::UpdaterObject> SettingsForm::updater() {
  auto object = updaterAccess_.current ? updaterAccess_.current() : nullptr;
  if (object)
    return object;
  if (updaterAccess_.logError)
    updaterAccess_.logError(kMissingUpdaterMessage);
  return updaterAccess_.makeFallback ? updaterAccess_.makeFallback() : nullptr;
}

void SettingsForm::load(bool loopHideUI) {
  // Straight into the fields: showing the pane never writes the configuration.
  label_ = services_.get(StorageKey::label).value_or(std::string());
  tags_ = services_.get(StorageKey::tags).value_or(std::string());
  setHideUI(loopHideUI);
  const auto object = updater();
  setAutoCheck(object ? object->automaticallyChecksForUpdates() : false);
  groupKey_.load();
}

void SettingsForm::labelEdited(std::string text) {
  label_ = std::move(text);
  services_.set(label_, StorageKey::label);
}

void SettingsForm::tagsEdited(std::string text) {
  // Free text, stored as typed: no splitting or trimming.
  tags_ = std::move(text);
  services_.set(tags_, StorageKey::tags);
}

void SettingsForm::labelReturnPressed() {
  services_.post(TarselClientUserEvent{TarselClientUserEvent::SyncFields{}});
}

void SettingsForm::tagsReturnPressed() {
  services_.post(TarselClientUserEvent{TarselClientUserEvent::SyncFields{}});
}

void SettingsForm::hideUIToggled(bool on) {
  setHideUI(on);
}

void SettingsForm::setHideUI(bool on) {
  if (on == hideUI_)
    return;
  hideUI_ = on;
  services_.post(TarselClientUserEvent{TarselClientUserEvent::SetHideUI{on}});
}

void SettingsForm::autoCheckForUpdatesToggled(bool on) {
  if (on == autoCheckForUpdates_)
    return;
  autoCheckForUpdates_ = on;
  if (auto object = updater())
    object->setAutomaticallyChecksForUpdates(on);
}

void SettingsForm::setAutoCheck(bool on) {
  // A loaded value is the updater's own: nothing to apply back, and no second recovery line.
  autoCheckForUpdates_ = on;
}

}  // namespace tarsel
