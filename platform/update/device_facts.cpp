#include "platform/update/device_facts.h"

#include <sys/utsname.h>
#include <systemd/sd-id128.h>

#include <fstream>
#include <string_view>

namespace platform::update::device_facts {

namespace {

// The value of KEY=value in a shell-style file, without its quotes.
std::optional<std::string> shellValue(const std::string& path, std::string_view key) {
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) {
    if (line.size() <= key.size() || line.compare(0, key.size(), key) != 0 || line[key.size()] != '=')
      continue;
    std::string value = line.substr(key.size() + 1);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    return value;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> osPrettyName() {
  if (auto name = shellValue("/etc/os-release", "PRETTY_NAME"))
    return name;
  return shellValue("/usr/lib/os-release", "PRETTY_NAME");
}

std::optional<std::string> kernelMajorMinor() {
  utsname names{};
  if (::uname(&names) != 0)
    return std::nullopt;
  const std::string release = names.release;
  const auto first = release.find('.');
  if (first == std::string::npos || first == 0)
    return std::nullopt;
  auto second = release.find_first_not_of("0123456789", first + 1);
  if (second == first + 1)
    return std::nullopt;
  return release.substr(0, second == std::string::npos ? release.size() : second);
}

std::optional<std::string> appSpecificMachineId(const std::string& applicationIdHex) {
  sd_id128_t application{};
  if (sd_id128_from_string(applicationIdHex.c_str(), &application) < 0)
    return std::nullopt;
  sd_id128_t id{};
  if (sd_id128_get_machine_app_specific(application, &id) < 0)
    return std::nullopt;
  char text[SD_ID128_STRING_MAX];
  return std::string(sd_id128_to_string(id, text));
}

}  // namespace platform::update::device_facts
