#pragma once

#include <string>

#include "agent/ui/panes/pane_services.h"

namespace tarsel {

// The security pane's rules: how a technician's session request authenticates ("None" or "Password") and the
// password the agent checks it against. The pane writes only the methods "noauth" and "password"; the
// password goes only through the protected store and is never logged. Main thread only.
class SecurityForm {
 public:
  static constexpr std::string_view kNone = "None";
  static constexpr std::string_view kPassword = "Password";
  static constexpr std::string_view kEmptyPasswordMessage =
      "Password field cannot be empty when Password authentication is selected";

  explicit SecurityForm(PaneServices& services);

  // Each time the pane is put on screen: "Password" with the stored password when a method other than
  // "noauth" is stored with a non-empty password (so a stored "native" loads as "Password"); else "None".
  void load();
  // The pane closes: the typed password is not kept.
  void close();

  void selectMethod(std::string method) { selectedAuthMethod_ = std::move(method); }
  void setPassword(std::string password) { password_ = std::move(password); }
  const std::string& selectedAuthMethod() const { return selectedAuthMethod_; }
  const std::string& password() const { return password_; }

  bool passwordFieldEnabled() const { return selectedAuthMethod_ != kNone; }
  // "Password" chosen and the field blank after trimming.
  bool isPasswordMissing() const;
  // The choice or the password differs from what is stored.
  bool hasUnsavedChanges();
  bool saveEnabled();

  // Stores the method, then the password; then validates the stored group key again. A blank password with
  // "Password" chosen shows the toast and stores nothing.
  void save();

 private:
  // 0 none, 1 native, 2 password: the stored method as the agent checks it.
  int storedMode() const;
  std::string storedPassword();

  PaneServices& services_;
  std::string selectedAuthMethod_{kNone};
  std::string password_;
};

}  // namespace tarsel
