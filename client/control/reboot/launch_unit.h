#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

// A program the user service manager starts when a session begins: written as a systemd user unit and, beside
// it, as the XML property list that describes the same start. The unit's ExecStart is the list's
// "ProgramArguments", every argument quoted on its own.
//
// A secret the program needs (the session code) never goes into the arguments: unit files are readable by every
// local user. It lies in a file of its own beside the unit, readable only by the account the unit runs as, and
// the service manager opens that file as the program's standard input (`standardInputFile`).
struct LaunchUnit final {
  // "com.orvanta.support.launchonlogin.plist": the list's "Label" and file name; the unit is named after it
  // with ".service" in place of ".plist", its secret file with ".code".
  std::string label;
  std::vector<std::string> programArguments;
  // Started again whenever it ends, and only in the login window's session.
  bool loginWindow = false;
  // Started only in this account's sessions; empty: in everyone's. A login-window unit needs one.
  std::string onlyForUser;
  // An absolute path the service manager opens as the program's standard input; empty: none.
  std::string standardInputFile;

  std::string plistName() const { return label; }
  std::string unitName() const;
  std::string codeFileName() const;

  // Nothing when an argument, the account or the standard-input path holds a control character, which a unit
  // file cannot carry, or when that path is not absolute.
  std::optional<std::string> unitFileText() const;
  // Nothing when the list could not be serialised.
  std::optional<std::string> propertyListXml() const;

  // One ExecStart word: in double quotes, with the characters the service manager would expand ("%", "$")
  // or end the word on ("\"", "\\") escaped. Nothing for control characters.
  static std::optional<std::string> quotedArgument(std::string_view argument);
};

}  // namespace orvanta
