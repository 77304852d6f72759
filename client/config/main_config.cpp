#include "client/config/main_config.h"

#include <cstddef>
#include <tuple>
#include <utility>

#include "client/config/command_line_arguments.h"
#include "client/config/fatal_stop.h"

namespace orvanta {

namespace {

constexpr std::string_view kComponent = "MainConfig";
constexpr std::size_t kShortestAddress = 5;

std::size_t characterCount(std::string_view text) {
  std::size_t count = 0;
  for (char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
      ++count;
  }
  return count;
}

std::optional<std::string> counted(std::optional<std::string> url) {
  if (url && characterCount(*url) >= kShortestAddress)
    return url;
  return std::nullopt;
}

// Command-line texts need not be UTF-8, and serialising a JSON text that is not would fail; such bytes become
// U+FFFD.
std::string asUtf8(std::string_view text) {
  auto quoted =
      nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return nlohmann::json::parse(quoted).get<std::string>();
}

[[noreturn]] void stopForMissingKey(std::string_view key) {
  stopWithFatalError(kComponent, "Missing or empty configuration key '" + std::string(key) +
                                     "'. Application cannot continue.");
}

}  // namespace

MainConfig& MainConfig::shared() {
  static MainConfig* instance =
      new MainConfig(CommandLineArguments::shared(), [] { return ClientConfiguration::shared(); });
  return *instance;
}

MainConfig::MainConfig(const CommandLineArguments& arguments, ConfigurationSource configuration)
    : arguments_(arguments), configuration_(std::move(configuration)) {}

void MainConfig::setOverride(std::optional<std::string> Overrides::*override,
                             std::optional<std::string> url) {
  std::lock_guard lock(mutex_);
  overrides_.*override = std::move(url);
}

void MainConfig::setBaseUrlOverride(std::optional<std::string> url) {
  setOverride(&Overrides::baseUrl, std::move(url));
}

void MainConfig::setLatencyUrlOverride(std::optional<std::string> url) {
  setOverride(&Overrides::latencyUrl, std::move(url));
}

void MainConfig::setLiveBaseUrlOverride(std::optional<std::string> url) {
  setOverride(&Overrides::liveBaseUrl, std::move(url));
}

void MainConfig::setLiveEdgeUrlOverride(std::optional<std::string> url) {
  setOverride(&Overrides::liveEdgeUrl, std::move(url));
}

void MainConfig::resetUrlOverrides() {
  std::lock_guard lock(mutex_);
  overrides_ = Overrides{};
}

void MainConfig::applyCommandLineOverrides() {
  const std::pair<std::optional<std::string>, std::optional<std::string> Overrides::*> options[] = {
      {arguments_.apiBaseURL(), &Overrides::baseUrl},
      {arguments_.latencyUrl(), &Overrides::latencyUrl},
      {arguments_.liveApiBaseURL(), &Overrides::liveBaseUrl},
      {arguments_.liveEdgeApiURL(), &Overrides::liveEdgeUrl},
  };
  std::lock_guard lock(mutex_);
  for (const auto& [option, override] : options) {
    if (option)
      overrides_.*override = option;
  }
}

std::optional<std::string> MainConfig::address(
    std::optional<std::string> Overrides::*override,
    std::optional<std::string> ClientConfiguration::*configured) const {
  {
    std::lock_guard lock(mutex_);
    if (auto url = counted(overrides_.*override))
      return url;
  }
  return counted(configuration_().*configured);
}

std::string MainConfig::BaseUrl() const {
  if (auto url = address(&Overrides::baseUrl, &ClientConfiguration::apiBaseURL))
    return *url;
  stopForMissingKey("APIBaseURL");
}

std::string MainConfig::LatencyUrl() const {
  if (auto url = address(&Overrides::latencyUrl, &ClientConfiguration::edgeAPIBaseURL))
    return *url;
  stopForMissingKey("EdgeAPIBaseURL");
}

std::string MainConfig::LiveBaseUrl() const {
  if (auto url = address(&Overrides::liveBaseUrl, &ClientConfiguration::liveAPIBaseURL))
    return *url;
  return BaseUrl();
}

std::string MainConfig::LiveEdgeUrl() const {
  if (auto url = address(&Overrides::liveEdgeUrl, &ClientConfiguration::liveEdgeAPIBaseURL))
    return *url;
  return LatencyUrl();
}

std::optional<std::string> MainConfig::missingRequiredKey() const {
  const std::tuple<const char*, std::optional<std::string>, std::optional<std::string> ClientConfiguration::*>
      required[] = {
          {"APIBaseURL", arguments_.apiBaseURL(), &ClientConfiguration::apiBaseURL},
          {"EdgeAPIBaseURL", arguments_.latencyUrl(), &ClientConfiguration::edgeAPIBaseURL},
      };
  const auto configuration = configuration_();
  for (const auto& [key, option, configured] : required) {
    if (!counted(option) && !counted(configuration.*configured))
      return std::string(key);
  }
  return std::nullopt;
}

std::string MainConfig::ServerTag() const {
  return arguments_.serverTag().value_or("default");
}

nlohmann::ordered_json MainConfig::InitialRequestData(std::string_view code) const {
  nlohmann::ordered_json body;
  body["code"] = asUtf8(code);
  body["server_tag"] = asUtf8(ServerTag());
  body["include_brand_data"] = true;
  if (auto serverId = arguments_.serverId())
    body["server_id"] = asUtf8(*serverId);
  return body;
}

}  // namespace orvanta
