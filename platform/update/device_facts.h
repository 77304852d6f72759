#pragma once

#include <optional>
#include <string>

// Facts about this machine that an update feed may be told. Each reading gives nothing when it fails.
namespace platform::update::device_facts {

// PRETTY_NAME of /etc/os-release (or /usr/lib/os-release), "Debian GNU/Linux 12 (bookworm)".
std::optional<std::string> osPrettyName();

// The running kernel's major and minor version, "6.1".
std::optional<std::string> kernelMajorMinor();

// The machine's id as seen by one application: derived from /etc/machine-id with the application id (32 hex
// digits) so that the raw machine id never leaves the machine and two applications' ids cannot be linked.
std::optional<std::string> appSpecificMachineId(const std::string& applicationIdHex);

}  // namespace platform::update::device_facts
