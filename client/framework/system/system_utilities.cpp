#include "client/framework/system/system_utilities.h"

#include <grp.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

#include "client/framework/text/locale_provider.h"
#include "client/framework/text/text_fields.h"
#include "client/logging/logging.h"

namespace orvanta {

namespace {

constexpr std::string_view kSystemUtilitiesComponent = "SystemUtilities";
const std::filesystem::path kSysfs = "/sys";

std::optional<std::string> readFile(const std::filesystem::path& path, std::size_t limit = 1 << 20) {
  std::ifstream stream(path, std::ios::binary);
  if (!stream)
    return std::nullopt;
  std::string data;
  char buffer[4096];
  while (stream && data.size() < limit) {
    stream.read(buffer, sizeof buffer);
    data.append(buffer, static_cast<std::size_t>(stream.gcount()));
  }
  if (stream.bad())
    return std::nullopt;
  return data;
}

std::string trimmed(std::string_view text) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\0'; };
  while (!text.empty() && isSpace(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back()))
    text.remove_suffix(1);
  return std::string(text);
}

// A value of a KEY=value file (os-release, machine-info), with its quotes taken off.
std::optional<std::string> shellStyleValue(std::string_view text, std::string_view key) {
  for (auto line : splitLines(text)) {
    if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == '=') {
      std::string value = trimmed(line.substr(key.size() + 1));
      if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
          value.back() == value.front())
        value = value.substr(1, value.size() - 2);
      return value;
    }
  }
  return std::nullopt;
}

std::string unknownText() {
  return "Unknown";
}

// The device of the root file system: the block device its mount names, else the device "/" reports.
std::optional<std::pair<unsigned, unsigned>> rootDevice() {
  if (auto mounts = readFile("/proc/self/mounts")) {
    if (auto source = system_facts::mountSourceFromMounts(*mounts, "/");
        source && source->starts_with("/dev/")) {
      struct stat info {};
      if (::stat(source->c_str(), &info) == 0 && S_ISBLK(info.st_mode))
        return std::pair{major(info.st_rdev), minor(info.st_rdev)};
    }
  }
  struct stat info {};
  if (::stat("/", &info) == 0 && major(info.st_dev) != 0)
    return std::pair{major(info.st_dev), minor(info.st_dev)};
  return std::nullopt;
}

std::optional<uint64_t> processCpuTicks() {
  auto stat = readFile("/proc/self/stat");
  if (!stat)
    return std::nullopt;
  // The command name may hold spaces and parentheses: fields are counted after its closing parenthesis.
  auto close = stat->rfind(')');
  if (close == std::string::npos)
    return std::nullopt;
  auto fields = splitFields(std::string_view(*stat).substr(close + 1));
  // Fields after the name start at number 3 (state); utime and stime are numbers 14 and 15.
  if (fields.size() < 13)
    return std::nullopt;
  try {
    return std::stoull(std::string(fields[11])) + std::stoull(std::string(fields[12]));
  } catch (...) {
    return std::nullopt;
  }
}

double processStartSecondsAgo() {
  auto stat = readFile("/proc/self/stat");
  auto uptime = readFile("/proc/uptime");
  if (!stat || !uptime)
    return 0;
  auto close = stat->rfind(')');
  if (close == std::string::npos)
    return 0;
  auto fields = splitFields(std::string_view(*stat).substr(close + 1));
  if (fields.size() < 20)
    return 0;
  try {
    double started = std::stod(std::string(fields[19])) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    double now = std::stod(*uptime);
    return std::max(0.0, now - started);
  } catch (...) {
    return 0;
  }
}

int activeProcessors() {
  long count = ::sysconf(_SC_NPROCESSORS_ONLN);
  return count > 0 ? static_cast<int>(count) : 1;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Text and tree readings.

namespace system_facts {

OperatingSystemVersion operatingSystemVersionFrom(std::string_view osRelease,
                                                  std::string_view kernelRelease) {
  OperatingSystemVersion version;
  version.name = shellStyleValue(osRelease, "NAME").value_or("");
  if (version.name.empty())
    version.name = "Linux";
  const std::string id = shellStyleValue(osRelease, "VERSION_ID").value_or("");
  int* parts[] = {&version.majorVersion, &version.minorVersion, &version.patchVersion};
  std::size_t start = 0;
  for (int* part : parts) {
    if (start >= id.size())
      break;
    std::size_t end = id.find('.', start);
    if (end == std::string::npos)
      end = id.size();
    const std::string_view digits = std::string_view(id).substr(start, end - start);
    // Only plain decimal parts count ("testing", "n/a", "10a" leave the rest at 0).
    if (digits.empty() || digits.size() > 6 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      break;
    *part = std::stoi(std::string(digits));
    start = end + 1;
  }
  version.versionString =
      fmt::format("Version {}.{}.{}", version.majorVersion, version.minorVersion, version.patchVersion);
  const std::string build = trimmed(kernelRelease);
  if (!build.empty() && build.find(')') == std::string::npos)
    version.versionString += " (Build " + build + ")";
  return version;
}

std::optional<std::string> localeIdentifier(std::string_view locale) {
  locale = locale.substr(0, locale.find_first_of(".@"));
  if (locale.empty() || locale == "C" || locale == "POSIX")
    return std::nullopt;
  return std::string(locale);
}

bool isAdministrator(uid_t uid, const std::vector<std::string>& groupNames) {
  return uid == 0 || std::any_of(groupNames.begin(), groupNames.end(),
                                 [](const std::string& name) { return name == "sudo" || name == "admin"; });
}

std::optional<int64_t> freeMemoryMBFromMeminfo(std::string_view meminfo) {
  std::optional<int64_t> freeKB;
  std::optional<int64_t> inactiveKB;
  for (auto line : splitLines(meminfo)) {
    auto fields = splitFields(line);
    if (fields.size() < 2)
      continue;
    try {
      if (fields[0] == "MemFree:")
        freeKB = std::stoll(std::string(fields[1]));
      else if (fields[0] == "Inactive:")
        inactiveKB = std::stoll(std::string(fields[1]));
    } catch (...) {
      return std::nullopt;
    }
  }
  if (!freeKB || !inactiveKB)
    return std::nullopt;
  return ((*freeKB + *inactiveKB) * 1024) >> 20;
}

std::string formatByteCount(uint64_t bytes) {
  if (bytes == 0)
    return "Zero KB";
  if (bytes == 1)
    return "1 byte";
  if (bytes < 1000)
    return fmt::format("{} bytes", bytes);
  static constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
  double value = static_cast<double>(bytes) / 1000.0;
  std::size_t unit = 0;
  // Round first, so 999,999 bytes reads "1 MB" rather than "1,000 KB".
  const auto decimalsFor = [](std::size_t u) { return u == 0 ? 0 : (u == 1 ? 1 : 2); };
  while (unit + 1 < std::size(kUnits)) {
    double scale = std::pow(10.0, decimalsFor(unit));
    if (std::round(value * scale) / scale < 1000.0)
      break;
    value /= 1000.0;
    ++unit;
  }
  std::string text = fmt::format("{:.{}f}", value, decimalsFor(unit));
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0')
      text.pop_back();
    if (text.back() == '.')
      text.pop_back();
  }
  return text + " " + kUnits[unit];
}

namespace {

std::string decodeMountField(std::string_view field) {
  std::string decoded;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      auto digits = field.substr(i + 1, 3);
      bool octal = digits.size() == 3 &&
                   std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; });
      if (octal) {
        decoded.push_back(
            static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0')));
        i += 3;
        continue;
      }
    }
    decoded.push_back(field[i]);
  }
  return decoded;
}

}  // namespace

std::vector<std::string> mountPointsFromMounts(std::string_view mounts) {
  std::vector<std::string> points;
  for (auto line : splitLines(mounts)) {
    auto fields = splitFields(line);
    if (fields.size() < 2)
      continue;
    auto point = decodeMountField(fields[1]);
    if (std::find(points.begin(), points.end(), point) == points.end())
      points.push_back(std::move(point));
  }
  return points;
}

std::optional<std::string> mountSourceFromMounts(std::string_view mounts, std::string_view mountPoint) {
  std::optional<std::string> source;
  // A later mount on the same point hides the earlier ones.
  for (auto line : splitLines(mounts)) {
    auto fields = splitFields(line);
    if (fields.size() >= 2 && decodeMountField(fields[1]) == mountPoint)
      source = decodeMountField(fields[0]);
  }
  return source;
}

std::string volumeName(std::string_view mountPoint) {
  if (mountPoint == "/")
    return "System";
  std::string_view rest;
  if (mountPoint.starts_with("/media/"))
    rest = mountPoint.substr(7);
  else if (mountPoint.starts_with("/run/media/"))
    rest = mountPoint.substr(11);
  else if (mountPoint.starts_with("/mnt/"))
    return std::string(mountPoint.substr(5).substr(0, mountPoint.substr(5).find('/')));
  else
    return {};
  // /media/<user>/<volume> (and /media/<volume> on systems that mount there directly).
  auto slash = rest.find('/');
  if (slash == std::string_view::npos)
    return std::string(rest);
  rest = rest.substr(slash + 1);
  return std::string(rest.substr(0, rest.find('/')));
}

std::string summarizeStorage(const std::vector<std::string>& mountPoints,
                             std::string_view executablePath,
                             const std::function<DiskUsage(const std::filesystem::path&)>& usage) {
  // The volume the program runs from (a removable medium or an unpacked image) is not the user's storage.
  std::string programVolume;
  std::size_t longest = 0;
  for (const auto& point : mountPoints) {
    if (point == "/" || volumeName(point).empty())
      continue;
    std::string prefix = point + "/";
    if (executablePath.starts_with(prefix) && point.size() > longest) {
      longest = point.size();
      programVolume = volumeName(point);
    }
  }
  Logging::shared().logger().debug(kSystemUtilitiesComponent, "Bundle Root Volume: " + programVolume);

  std::string summary;
  for (const auto& point : mountPoints) {
    std::string name = volumeName(point);
    if (name.empty() || name == programVolume)
      continue;
    DiskUsage figures = usage(point);
    if (!figures.known)
      continue;
    if (!summary.empty())
      summary += " ";
    summary += "<" + name + "> " + figures.used + " used of " + figures.total + ";";
  }
  return summary;
}

namespace {

std::optional<std::string> readTrimmed(const std::filesystem::path& path) {
  auto text = readFile(path, 4096);
  if (!text)
    return std::nullopt;
  return trimmed(*text);
}

std::filesystem::path blockDeviceFolder(const std::filesystem::path& sysfs, unsigned major, unsigned minor) {
  std::error_code error;
  auto folder =
      std::filesystem::canonical(sysfs / "dev" / "block" / fmt::format("{}:{}", major, minor), error);
  return error ? std::filesystem::path() : folder;
}

// The devices a mapped device is built on.
std::vector<std::filesystem::path> devicesBelow(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> devices;
  std::error_code error;
  std::filesystem::directory_iterator entries(folder / "slaves", error);
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    std::error_code resolveError;
    auto device = std::filesystem::canonical(entries->path(), resolveError);
    if (!resolveError)
      devices.push_back(std::move(device));
  }
  return devices;
}

// Whether the device in `folder` (a whole disk, a partition or a mapped device) rotates; nothing when
// unknown.
std::optional<bool> rotates(const std::filesystem::path& folder, int depth) {
  if (folder.empty() || depth > 8)
    return std::nullopt;
  std::error_code error;
  if (std::filesystem::exists(folder / "partition", error))
    return rotates(folder.parent_path(), depth + 1);
  // A mapped device (crypt, LVM, RAID) rotates when any device below it does; its own flag says nothing.
  std::optional<bool> result;
  for (const auto& below : devicesBelow(folder)) {
    if (auto rotating = rotates(below, depth + 1))
      result = result.value_or(false) || *rotating;
  }
  if (result)
    return result;
  if (auto value = readTrimmed(folder / "queue" / "rotational"))
    return *value != "0";
  return std::nullopt;
}

bool encrypted(const std::filesystem::path& folder, int depth) {
  if (folder.empty() || depth > 8)
    return false;
  if (auto uuid = readTrimmed(folder / "dm" / "uuid"); uuid && uuid->starts_with("CRYPT-"))
    return true;
  std::error_code error;
  if (std::filesystem::exists(folder / "partition", error) && encrypted(folder.parent_path(), depth + 1))
    return true;
  for (const auto& below : devicesBelow(folder)) {
    if (encrypted(below, depth + 1))
      return true;
  }
  return false;
}

// Routes marked as rejecting traffic (RTF_REJECT) are not a way out.
constexpr unsigned long kRouteReject = 0x0200;
constexpr unsigned long kRouteUp = 0x0001;

}  // namespace

std::string diskTypeOfDevice(const std::filesystem::path& sysfs, unsigned major, unsigned minor) {
  auto rotating = rotates(blockDeviceFolder(sysfs, major, minor), 0);
  return rotating && !*rotating ? "SSD" : "HDD";
}

bool isEncryptedDevice(const std::filesystem::path& sysfs, unsigned major, unsigned minor) {
  return encrypted(blockDeviceFolder(sysfs, major, minor), 0);
}

std::optional<std::string> defaultRouteInterfaceIPv6(std::string_view ipv6Route) {
  for (auto line : splitLines(ipv6Route)) {
    auto fields = splitFields(line);
    if (fields.size() < 10)
      continue;
    unsigned long flags = std::strtoul(std::string(fields[8]).c_str(), nullptr, 16);
    if (fields[0] == "00000000000000000000000000000000" && fields[1] == "00" && (flags & kRouteUp) != 0 &&
        (flags & kRouteReject) == 0 && fields[9] != "lo") {
      return std::string(fields[9]);
    }
  }
  return std::nullopt;
}

std::optional<std::string> defaultRouteInterfaceIPv4(std::string_view route) {
  for (auto line : splitLines(route)) {
    auto fields = splitFields(line);
    if (fields.size() < 8 || fields[0] == "Iface")
      continue;
    unsigned long flags = std::strtoul(std::string(fields[3]).c_str(), nullptr, 16);
    if (fields[1] == "00000000" && fields[7] == "00000000" && (flags & kRouteUp) != 0 &&
        (flags & kRouteReject) == 0) {
      return std::string(fields[0]);
    }
  }
  return std::nullopt;
}

}  // namespace system_facts

// ---------------------------------------------------------------------------------------------------------------
// Readings of this machine.

double SystemUtilities::diskSpace() {
  struct statvfs info {};
  if (::statvfs("/", &info) != 0)
    return 0;
  return static_cast<double>(info.f_bavail) * static_cast<double>(info.f_frsize) / 1024.0 / 1024.0;
}

double SystemUtilities::processResidentMemory() {
  std::FILE* file = std::fopen("/proc/self/statm", "re");
  if (file == nullptr) {
    Logging::shared().logger().error(kSystemUtilitiesComponent,
                                     "Error with task_info(): " + std::system_category().message(errno));
    return 0;
  }
  unsigned long long size = 0;
  unsigned long long resident = 0;
  int read = std::fscanf(file, "%llu %llu", &size, &resident);
  std::fclose(file);
  if (read != 2) {
    Logging::shared().logger().error(kSystemUtilitiesComponent, "Error with task_info(): unknown error");
    return 0;
  }
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

int SystemUtilities::processCPUUsage() {
  // Linux keeps no decaying per-thread usage figure; the nearest is the share of time since the previous
  // reading.
  static std::mutex mutex;
  static std::optional<std::pair<uint64_t, std::chrono::steady_clock::time_point>> previous;
  std::lock_guard lock(mutex);
  auto ticks = processCpuTicks();
  if (!ticks)
    return 0;
  auto now = std::chrono::steady_clock::now();
  if (!previous) {
    auto started = now - std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                             std::chrono::duration<double>(processStartSecondsAgo()));
    previous = std::pair<uint64_t, std::chrono::steady_clock::time_point>{0, started};
  }
  const double cpuSeconds = static_cast<double>(*ticks - std::min(*ticks, previous->first)) /
                            static_cast<double>(::sysconf(_SC_CLK_TCK));
  const double wallSeconds = std::chrono::duration<double>(now - previous->second).count();
  previous = std::pair{*ticks, now};
  if (wallSeconds <= 0)
    return 0;
  return static_cast<int>(cpuSeconds / wallSeconds * 100) / activeProcessors();
}

int SystemUtilities::cpuUsage() {
  static system_facts::CpuLoadSampler sampler([]() -> std::optional<system_facts::CpuTicks> {
    auto text = readFile("/proc/stat", 4096);
    return text ? system_facts::parseProcStat(*text) : std::nullopt;
  });
  return sampler.usage();
}

int SystemUtilities::freeMemoryMB() {
  if (::sysconf(_SC_PAGESIZE) <= 0) {
    Logging::shared().logger().error(kSystemUtilitiesComponent, "Cannot get VM page size");
    return 0;
  }
  auto meminfo = readFile("/proc/meminfo");
  auto megabytes = meminfo ? system_facts::freeMemoryMBFromMeminfo(*meminfo) : std::nullopt;
  if (!megabytes) {
    Logging::shared().logger().error(kSystemUtilitiesComponent, "Cannot get VM stats");
    return 0;
  }
  return static_cast<int>(*megabytes);
}

std::string SystemUtilities::diskType() {
  auto device = rootDevice();
  return device ? system_facts::diskTypeOfDevice(kSysfs, device->first, device->second) : "HDD";
}

bool SystemUtilities::isFileVaultEnabled() {
  auto device = rootDevice();
  return device && system_facts::isEncryptedDevice(kSysfs, device->first, device->second);
}

std::string SystemUtilities::computerName() {
  if (auto info = readFile("/etc/machine-info", 65536)) {
    if (auto pretty = shellStyleValue(*info, "PRETTY_HOSTNAME"); pretty && !pretty->empty())
      return *pretty;
  }
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0)
    return {};
  return name;
}

std::optional<std::string> SystemUtilities::sysctlString(std::string_view name) {
  // Only dotted parameter names: nothing that could leave /proc/sys.
  if (name.empty() || name.front() == '.' || name.find("..") != std::string_view::npos ||
      !std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
      })) {
    return std::nullopt;
  }
  std::string relative(name);
  std::replace(relative.begin(), relative.end(), '.', '/');
  auto text = readFile(std::filesystem::path("/proc/sys") / relative, 65536);
  if (!text || text->empty())
    return std::nullopt;
  auto end = text->find('\0');
  std::string value = text->substr(0, end);
  while (!value.empty() && value.back() == '\n')
    value.pop_back();
  return value;
}

HardwareDescription SystemUtilities::hardwareDescription() {
  std::string version;
  if (auto release = readFile("/etc/os-release", 65536))
    version = shellStyleValue(*release, "PRETTY_NAME").value_or("");
  utsname uts{};
  if (::uname(&uts) == 0)
    version += std::string(version.empty() ? "" : " ") + "(" + uts.sysname + " " + uts.release + ")";
  Logging::shared().logger().debug(kSystemUtilitiesComponent, version);

  HardwareDescription description;
  description.computerName = computerName();
  auto model = readFile("/sys/class/dmi/id/product_name", 4096);
  if (!model)
    model = readFile("/sys/firmware/devicetree/base/model", 4096);
  description.model = model && !trimmed(*model).empty() ? trimmed(*model) : "Unknown Model";
  description.processor = "Unknown CPU";
  if (auto cpuinfo = readFile("/proc/cpuinfo")) {
    for (auto line : splitLines(*cpuinfo)) {
      auto colon = line.find(':');
      if (colon != std::string_view::npos && trimmed(line.substr(0, colon)) == "model name") {
        if (auto value = trimmed(line.substr(colon + 1)); !value.empty())
          description.processor = value;
        break;
      }
    }
  }
  Logging::shared().logger().debug(
      kSystemUtilitiesComponent,
      "Hardware: " + description.computerName + ", " + description.model + ", " + description.processor);
  return description;
}

std::optional<std::string> SystemUtilities::primaryInterfaceName() {
  std::string label = "iPv6";
  std::optional<std::string> name;
  if (auto route = readFile("/proc/net/ipv6_route"))
    name = system_facts::defaultRouteInterfaceIPv6(*route);
  if (!name) {
    label = "iPv4";
    if (auto route = readFile("/proc/net/route"))
      name = system_facts::defaultRouteInterfaceIPv4(*route);
  }
  if (!name)
    return std::nullopt;
  std::error_code error;
  if (name->find('/') != std::string::npos ||
      !std::filesystem::exists(kSysfs / "class" / "net" / *name, error))
    name.reset();
  Logging::shared().logger().debug(kSystemUtilitiesComponent,
                                   label + " Primary Output: " + name.value_or(""));
  return name;
}

DiskUsage SystemUtilities::diskUsage(const std::filesystem::path& volume) {
  DiskUsage usage{unknownText(), unknownText(), unknownText(), false};
  struct statvfs info {};
  if (::statvfs(volume.c_str(), &info) != 0)
    return usage;
  const uint64_t total = static_cast<uint64_t>(info.f_blocks) * info.f_frsize;
  const uint64_t free = std::min<uint64_t>(static_cast<uint64_t>(info.f_bavail) * info.f_frsize, total);
  usage.free = system_facts::formatByteCount(free);
  usage.used = system_facts::formatByteCount(total - free);
  usage.total = system_facts::formatByteCount(total);
  usage.known = total != 0;
  return usage;
}

std::string SystemUtilities::storageSummary() {
  std::vector<std::string> points;
  if (auto mounts = readFile("/proc/self/mounts"))
    points = system_facts::mountPointsFromMounts(*mounts);
  std::string listed;
  for (const auto& point : points)
    listed += (listed.empty() ? "" : ", ") + point;
  Logging::shared().logger().debug(kSystemUtilitiesComponent, "[" + listed + "]");
  std::error_code error;
  auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  std::string summary =
      system_facts::summarizeStorage(points, executable.string(), &SystemUtilities::diskUsage);
  Logging::shared().logger().debug(kSystemUtilitiesComponent, summary);
  return summary;
}

OperatingSystemVersion SystemUtilities::operatingSystemVersion() {
  auto release = readFile("/etc/os-release", 65536);
  if (!release)
    release = readFile("/usr/lib/os-release", 65536);
  utsname uts{};
  const std::string kernel = ::uname(&uts) == 0 ? uts.release : "";
  return system_facts::operatingSystemVersionFrom(release.value_or(""), kernel);
}

int SystemUtilities::processorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return CPU_COUNT(&set);
  return activeProcessors();
}

uint64_t SystemUtilities::physicalMemoryBytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0)
    return 0;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

std::string SystemUtilities::preferredLanguage() {
  DefaultLocaleProvider locales;
  for (const auto& language : locales.preferredLanguages()) {
    if (auto identifier = system_facts::localeIdentifier(language))
      return *identifier;
  }
  return system_facts::localeIdentifier(locales.currentLocale()).value_or("en");
}

bool SystemUtilities::isAdministrator() {
  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(0, ::getgroups(0, nullptr))) + 1);
  const int count = ::getgroups(static_cast<int>(groups.size()), groups.data());
  groups.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
  groups.push_back(::getgid());
  std::vector<std::string> names;
  std::vector<char> buffer(16384);
  for (gid_t gid : groups) {
    group entry{};
    group* found = nullptr;
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->gr_name)
      names.emplace_back(found->gr_name);
  }
  return system_facts::isAdministrator(::getuid(), names);
}

}  // namespace orvanta
