// First: its inline helpers must not see std::quoted, which <filesystem> brings in.
#include "base/value_description.h"

#include "client/transport/channels/system_channel.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include <fmt/format.h>

#include "client/framework/screens/screens.h"
#include "client/framework/system/build_info.h"
#include "client/logging/logging.h"

namespace orvanta {

namespace {

constexpr std::string_view kSystemChannelComponent = "System Channel";

}  // namespace

SystemFacts SystemFacts::current() {
  SystemFacts facts;
  facts.os = SystemUtilities::operatingSystemVersion();
  const auto hardware = SystemUtilities::hardwareDescription();
  facts.computerName = hardware.computerName;
  facts.model = hardware.model;
  facts.processor = hardware.processor;
  facts.cpuCount = SystemUtilities::processorCount();
  facts.memoryTotalBytes = SystemUtilities::physicalMemoryBytes();
  facts.memoryFreeMB = SystemUtilities::freeMemoryMB();
  facts.screens = OVUtil::getScreenObjects();
  facts.language = SystemUtilities::preferredLanguage();
  facts.isAdmin = SystemUtilities::isAdministrator();
  facts.networkType = SystemUtilities::primaryInterfaceName().value_or("");
  facts.storage = SystemUtilities::storageSummary();
  facts.appShortVersion = BuildInfo::main().shortVersion;
  facts.appBuildVersion = BuildInfo::main().buildVersion;
  return facts;
}

SystemChannel::SystemChannel(std::weak_ptr<ServiceProvider> services)
    : Channel(ChannelName::System, std::move(services)),
      queue_(std::make_shared<ThreadDispatchQueue>("System Information")) {}

void SystemChannel::childSubscribeHandler(const Json& data) {
  Channel::childSubscribeHandler(data);
  auto queue = queue_.get();
  if (!queue)
    return;
  queue->asyncAfter(kSendDelaySeconds, [weak = weak_from_this()] {
    if (auto self = weak.lock())
      self->sendSystemInformation();
  });
}

std::string SystemChannel::displayInfo(const std::vector<OVScreen>& screens) {
  namespace d = value_description;
  std::string text;
  for (const auto& screen : screens) {
    const auto& f = screen.frame;
    if (!text.empty())
      text += " ";
    text += d::number(f.width) + "x" + d::number(f.height) + "(" + d::number(f.x) + ", " + d::number(f.y) +
            ", " + d::number(f.width) + ", " + d::number(f.height) + "), " +
            fmt::format("{:.0f}", screen.backingScaleFactor * 100) + "%;";
  }
  return text;
}

std::optional<std::string> SystemChannel::buildFromVersionText(std::string_view text) {
  constexpr std::string_view kMarker = "(Build ";
  const auto start = text.find(kMarker);
  if (start == std::string_view::npos)
    return std::nullopt;
  const auto from = start + kMarker.size();
  const auto end = text.find(')', from);
  if (end == std::string_view::npos)
    return std::nullopt;
  return std::string(text.substr(from, end - from));
}

Channel::Json SystemChannel::systemInformation(const SystemFacts& facts, const std::string& proxyInfo) {
  std::string language = facts.language;
  std::replace(language.begin(), language.end(), '_', '-');
  std::transform(language.begin(), language.end(), language.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });

  Json info = Json::object();
  // The service reads these names (they come from the desktop platform the service first served); on Linux
  // "macos_version" carries the distribution's name and version.
  info["macos_version"] =
      fmt::format("{} {}.{}", facts.os.name, facts.os.majorVersion, facts.os.minorVersion);
  info["macos_version_patch"] = std::to_string(facts.os.patchVersion);
  info["pc_name"] = facts.computerName;
  info["pc_model"] = facts.model;
  info["cpu_count"] = facts.cpuCount;
  info["cpu_type"] = facts.processor;
  info["memory_total"] = std::to_string(facts.memoryTotalBytes >> 20) + " Mb";
  info["memory_free"] = std::to_string(std::max<int64_t>(0, facts.memoryFreeMB)) + " Mb";
  info["display_count"] = facts.screens.size();
  info["display_info"] = displayInfo(facts.screens);
  info["display_language"] = language;
  info["is_admin"] = facts.isAdmin;
  if (!facts.networkType.empty())
    info["network_type"] = facts.networkType;
  if (!proxyInfo.empty())
    info["network_proxy"] = proxyInfo;
  info["is_using_proxy"] = !proxyInfo.empty();
  if (!facts.storage.empty())
    info["storage"] = facts.storage;
  if (auto build = buildFromVersionText(facts.os.versionString)) {
    info["macos_build"] = *build;
    info["app_version"] =
        facts.appShortVersion.value_or("-.-.-") + " (" + facts.appBuildVersion.value_or("--") + ")";
  }
  return info;
}

void SystemChannel::sendSystemInformation() {
  Json info = systemInformation(SystemFacts::current(), proxyInfo());
  Logging::shared().logger().debug(kSystemChannelComponent, info.dump());
  requestSet(std::nullopt, std::move(info), std::nullopt, "test", {});
}

}  // namespace orvanta
