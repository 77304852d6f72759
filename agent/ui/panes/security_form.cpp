#include "agent/ui/panes/security_form.h"

#include "agent/ui/tarsel_ui_rules.h"

namespace tarsel {

SecurityForm::SecurityForm(PaneServices& services) : services_(services) {}

int SecurityForm::storedMode() const {
  const auto mode = services_.get(StorageKey::authMode);
  // Only an unknown method needs the password to be read.
  if (!mode || *mode == "noauth" || *mode == "native" || *mode == "password")
    return authModeOf(mode, std::nullopt);
  return authModeOf(mode, services_.getDecrypted(StorageKey::password));
}

std::string SecurityForm::storedPassword() {
  return services_.getDecrypted(StorageKey::password).value_or(std::string());
}

void SecurityForm::load() {
  const auto stored = storedPassword();
  if (storedMode() != 0 && !stored.empty()) {
    selectedAuthMethod_ = kPassword;
    password_ = stored;
  } else {
    selectedAuthMethod_ = kNone;
    password_.clear();
  }
}

void SecurityForm::close() {
  password_.clear();
  password_.shrink_to_fit();
  selectedAuthMethod_ = kNone;
}

bool SecurityForm::isPasswordMissing() const {
  return selectedAuthMethod_ == kPassword && trimmedText(password_).empty();
}

bool SecurityForm::hasUnsavedChanges() {
  if (selectedAuthMethod_ == kNone)
    return storedMode() != 0 || !storedPassword().empty();
  if (selectedAuthMethod_ == kPassword)
    return storedMode() != 2 || password_ != storedPassword();
  return false;
}

bool SecurityForm::saveEnabled() {
  return !isPasswordMissing() && hasUnsavedChanges();
}

void SecurityForm::save() {
  if (selectedAuthMethod_ != kPassword) {
    services_.set("noauth", StorageKey::authMode);
    services_.setEncrypted("", StorageKey::password);
  } else {
    if (trimmedText(password_).empty()) {
      services_.showToast(std::string(kEmptyPasswordMessage));
      return;
    }
    services_.set("password", StorageKey::authMode);
    // As typed: blanks around a password are part of it.
    services_.setEncrypted(password_, StorageKey::password);
  }
  revalidateStoredGroupKey(services_);
}

}  // namespace tarsel
