#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

// A program the user service manager starts when a session begins: written as a systemd user unit and, beside
// it, as the XML property list that describes the same start. The unit's ExecStart is the list's
// "ProgramArguments", every argument quoted on its own.
struct LaunchUnit final {
  // "com.orvanta.support.launchonlogin.plist": the list's "Label" and file name; the unit is named after it
  // with ".service" in place of ".plist".
  std::string label;
  std::vector<std::string> programArguments;
  // Started again whenever it ends, and only in the login window's session (run by `loginWindowUser`).
  bool loginWindow = false;
  std::string loginWindowUser;

  std::string plistName() const { return label; }
  std::string unitName() const;

  // Nothing when an argument holds a control character, which a unit file cannot carry.
  std::optional<std::string> unitFileText() const;
  // Nothing when the list could not be serialised.
  std::optional<std::string> propertyListXml() const;

  // One ExecStart word: in double quotes, with the characters the service manager would expand ("%", "$")
  // or end the word on ("\"", "\\") escaped. Nothing for control characters.
  static std::optional<std::string> quotedArgument(std::string_view argument);
};

}  // namespace orvanta
