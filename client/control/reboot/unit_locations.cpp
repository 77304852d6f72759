#include "client/control/reboot/unit_locations.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "client/config/command_line_arguments.h"
#include "client/logging/logging.h"

namespace orvanta {

namespace {

std::filesystem::path homeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
    return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr)
    return found->pw_dir;
  return "/";
}

}  // namespace

UnitLocations UnitLocations::standard() {
  UnitLocations locations;
  locations.globalUnitFolder = "/etc/systemd/user";
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path configFolder =
      config != nullptr && config[0] == '/' ? std::filesystem::path(config) : homeFolder() / ".config";
  locations.userUnitFolder = configFolder / "systemd" / "user";
  locations.executable = CommandLineArguments::shared().executablePath();
  locations.loginWindowUser = findLoginWindowUser();
  return locations;
}

std::string UnitLocations::effectiveUserName() {
  return Logging::currentUserName();
}

std::optional<std::string> UnitLocations::findLoginWindowUser() {
  for (const char* name : {"gdm", "Debian-gdm", "lightdm", "sddm"}) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwnam_r(name, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
      return std::string(name);
  }
  return std::nullopt;
}

}  // namespace orvanta
