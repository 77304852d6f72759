#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace orvanta {

// Where the relaunch units go and what they start.
struct UnitLocations final {
  // Units every user's service manager loads ("/etc/systemd/user").
  std::filesystem::path globalUnitFolder;
  // This user's own units ($XDG_CONFIG_HOME/systemd/user, by default ~/.config/systemd/user).
  std::filesystem::path userUnitFolder;
  // The program the units start: the executable this process runs from.
  std::filesystem::path executable;
  // The account the login window runs as; nothing when none was found.
  std::optional<std::string> loginWindowUser;
  // The account whose session is relaunched: the login unit for every user starts only for it, and its code
  // file is this account's. The effective user's name by default.
  std::string sessionUser = effectiveUserName();

  static UnitLocations standard();
  static std::string effectiveUserName();
  // The first of the display managers' usual greeter accounts that exists on this system.
  static std::optional<std::string> findLoginWindowUser();
};

}  // namespace orvanta
