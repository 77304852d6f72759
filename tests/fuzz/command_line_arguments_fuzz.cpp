// Feeds arbitrary command lines to the parser and to the configuration that reads it. Input: one byte that
// picks the user (odd: root), then the arguments, each ended by a zero byte, element 0 first.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "client/config/command_line_arguments.h"
#include "client/config/main_config.h"
#include "client/config/proxy_endpoint.h"
#include "client/framework/system/build_info.h"

namespace {

constexpr std::string_view kKeys[] = {
    "code",
    "unattended",
    "hideUI",
    "confirmconsent",
    "userPromptTimeoutSeconds",
    "server_id",
    "server_tag",
    "api_base_url",
    "latency_api_url",
    "live_api_base_url",
    "live_edge_api_url",
    "proxy_url",
    "proxy_username",
    "proxy_password",
    "onBootLaunched",
    "-prelogin",
    "-login",
    "-service",
    "",
    "=",
};

orvanta::ClientConfiguration configurationWithRequiredAddresses() {
  orvanta::ClientConfiguration configuration;
  configuration.apiBaseURL = "https://api.fuzz";
  configuration.edgeAPIBaseURL = "https://edge.fuzz";
  return configuration;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  std::string user = (data[0] & 1) != 0 ? "root" : "fuzz";
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::string> arguments;
  while (!rest.empty()) {
    auto end = rest.find('\0');
    arguments.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  std::string executable = arguments.empty() ? std::string() : arguments.front();

  orvanta::CommandLineArguments commandLine(arguments, user, executable);
  for (auto key : kKeys) {
    (void)commandLine.value(key);
    (void)commandLine.boolValue(key);
    (void)commandLine.intValue(key);
    (void)commandLine.hasArgument(key);
  }
  (void)commandLine.proxyEndpoint();
  for (const auto& argument : arguments)
    (void)orvanta::ProxyEndpoint::parse(argument);
  (void)commandLine.isPreloginRun();
  (void)commandLine.isTarselRestarted();
  (void)commandLine.runLocationKind();

  orvanta::MainConfig config(commandLine, configurationWithRequiredAddresses);
  config.applyCommandLineOverrides();
  (void)config.BaseUrl();
  (void)config.LiveEdgeUrl();
  (void)config.InitialRequestData(commandLine.value("code").value_or("")).dump();
  return 0;
}
