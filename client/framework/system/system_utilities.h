#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/framework/system/cpu_load_sampler.h"

namespace orvanta {

// Disk usage of one volume; the texts are formatted byte counts, or the localised "Unknown" when not `known`.
struct DiskUsage {
  std::string free;
  std::string used;
  std::string total;
  bool known = false;

  bool operator==(const DiskUsage&) const = default;
};

struct HardwareDescription {
  std::string computerName;
  std::string model;
  std::string processor;
};

// The running operating system: the distribution's name and version, and a version text that carries the
// kernel release as its build ("Version 12.0.0 (Build 6.1.0-18-amd64)").
struct OperatingSystemVersion {
  std::string name;  // NAME of os-release, "Debian GNU/Linux"; "Linux" when there is none
  int majorVersion = 0;
  int minorVersion = 0;
  int patchVersion = 0;
  std::string versionString;

  bool operator==(const OperatingSystemVersion&) const = default;
};

// Facts about the machine, read from /proc, /sys, /etc and the file systems. Every reading turns failure into
// a neutral result (0, false, "HDD", nothing or "Unknown") and never stops the program. Safe from any thread;
// only the two processor-load readings keep state (their previous sample, under a lock).
struct SystemUtilities final {
  // Free space of "/" in mebibytes; 0 when it cannot be read.
  static double diskSpace();
  // Resident memory of this process in bytes; 0 when it cannot be read.
  static double processResidentMemory();
  // This process's processor use since the previous call (since its start on the first), in percent of the
  // whole machine.
  static int processCPUUsage();
  // Processor load of the whole machine since the previous call, in percent.
  static int cpuUsage();
  // Free plus inactive memory in mebibytes; 0 when it cannot be read.
  static int freeMemoryMB();
  // "SSD" or "HDD", from the kind of the block device that holds "/".
  static std::string diskType();
  // Whether "/" lives on an encrypted (dm-crypt) device.
  static bool isFileVaultEnabled();
  // The pretty host name of /etc/machine-info when there is one, else the host name.
  static std::string computerName();
  // A kernel parameter of /proc/sys by its dotted name ("kernel.ostype"); nothing when absent or unreadable.
  static std::optional<std::string> sysctlString(std::string_view name);
  static HardwareDescription hardwareDescription();
  // The name of the interface that carries the default route (IPv6 first), or nothing.
  static std::optional<std::string> primaryInterfaceName();
  static DiskUsage diskUsage(const std::filesystem::path& volume);
  // "<name> used of total;" for "/" (named "System") and each volume mounted under the removable-media
  // folders, leaving out the volume the program itself runs from.
  static std::string storageSummary();
  // From /etc/os-release (or /usr/lib/os-release) and the kernel release.
  static OperatingSystemVersion operatingSystemVersion();
  // The processors this process may run on (at least 1).
  static int processorCount();
  // Physical memory in bytes; 0 when it cannot be read.
  static uint64_t physicalMemoryBytes();
  // The user's first preferred language, else the current locale, as a locale identifier without codeset or
  // modifier ("de_DE"); "en" under the plain C/POSIX locale.
  static std::string preferredLanguage();
  // Whether the user may administer the machine: root, or a member of the "sudo" or "admin" group.
  static bool isAdministrator();
};

// The pieces of the readings above that work on text or on a folder tree, open for tests.
namespace system_facts {

// (MemFree + Inactive) of /proc/meminfo in mebibytes, or nothing when either is missing.
std::optional<int64_t> freeMemoryMBFromMeminfo(std::string_view meminfo);

// The file-count style of a byte count: decimal units, "Zero KB", "1 byte", "512 bytes", "12 KB", "1.5 MB",
// "12.35 GB".
std::string formatByteCount(uint64_t bytes);

// The mount points listed in /proc/self/mounts, octal escapes (a space is "\040") decoded, in their order.
std::vector<std::string> mountPointsFromMounts(std::string_view mounts);
// The device that /proc/self/mounts lists for `mountPoint`.
std::optional<std::string> mountSourceFromMounts(std::string_view mounts, std::string_view mountPoint);

// The name a volume is shown with: "System" for "/", the last path part of a mount point under
// /media/<user>/, /run/media/<user>/ or /mnt/; empty for every other mount point.
std::string volumeName(std::string_view mountPoint);

std::string summarizeStorage(const std::vector<std::string>& mountPoints,
                             std::string_view executablePath,
                             const std::function<DiskUsage(const std::filesystem::path&)>& usage);

// The block device `major:minor` under a sysfs root ("/sys"): "SSD" when it (or the disk of a partition, or
// every device under a mapped device) does not rotate.
std::string diskTypeOfDevice(const std::filesystem::path& sysfs, unsigned major, unsigned minor);
bool isEncryptedDevice(const std::filesystem::path& sysfs, unsigned major, unsigned minor);

// The interface of the default route in /proc/net/ipv6_route or /proc/net/route text.
std::optional<std::string> defaultRouteInterfaceIPv6(std::string_view ipv6Route);
std::optional<std::string> defaultRouteInterfaceIPv4(std::string_view route);

// NAME and VERSION_ID ("22.04.3": major, minor, patch; missing parts 0) of os-release text; the kernel
// release becomes the build of the version text.
OperatingSystemVersion operatingSystemVersionFrom(std::string_view osRelease, std::string_view kernelRelease);

// "de_DE.UTF-8" -> "de_DE", "sr_RS@latin" -> "sr_RS"; nothing for "", "C" and "POSIX".
std::optional<std::string> localeIdentifier(std::string_view locale);

// Root, or a member of "sudo" or "admin".
bool isAdministrator(uid_t uid, const std::vector<std::string>& groupNames);

}  // namespace system_facts

}  // namespace orvanta
