#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "client/framework/storage/client_configuration.h"

namespace orvanta {

class CommandLineArguments;

// Which base address every back-end request uses, the server tag, and the body of the first request for a
// session code. The addresses come from the client configuration ("APIBaseURL", "EdgeAPIBaseURL",
// "LiveAPIBaseURL", "LiveEdgeAPIBaseURL") and may be overridden for one run from the command line or by a
// caller. An address counts only when it is longer than 4 characters; the two required ones missing stop the
// program (there is no address to make up).
//
// Threads: any. The four overrides are read and written under one lock; the configuration is asked again on
// every call.
class MainConfig final {
 public:
  using ConfigurationSource = std::function<ClientConfiguration()>;

  // Over CommandLineArguments::shared() and ClientConfiguration::shared().
  static MainConfig& shared();

  MainConfig(const CommandLineArguments& arguments, ConfigurationSource configuration);

  MainConfig(const MainConfig&) = delete;
  MainConfig& operator=(const MainConfig&) = delete;

  // Each sets its override; nothing (an empty optional) clears it.
  void setBaseUrlOverride(std::optional<std::string> url);
  void setLatencyUrlOverride(std::optional<std::string> url);
  void setLiveBaseUrlOverride(std::optional<std::string> url);
  void setLiveEdgeUrlOverride(std::optional<std::string> url);
  void resetUrlOverrides();
  // Copies the options api_base_url, latency_api_url, live_api_base_url and live_edge_api_url into the
  // overrides; an absent option leaves its override as it was. Called once, when the back end starts.
  void applyCommandLineOverrides();

  // The REST base address: override, else "APIBaseURL"; else the program stops.
  std::string BaseUrl() const;
  // The edge (latency) base address of session discovery: override, else "EdgeAPIBaseURL"; else the program
  // stops.
  std::string LatencyUrl() const;
  // Override, else "LiveAPIBaseURL", else BaseUrl().
  std::string LiveBaseUrl() const;
  // Override, else "LiveEdgeAPIBaseURL", else LatencyUrl().
  std::string LiveEdgeUrl() const;

  // The first required key ("APIBaseURL", then "EdgeAPIBaseURL") that neither the command line nor the
  // configuration gives an address for; none when the program can reach its back end. Asked at start-up, so
  // that a missing key is told before any window of the program opens.
  std::optional<std::string> missingRequiredKey() const;

  // The command line's server_tag when present (even empty), else "default".
  std::string ServerTag() const;
  // {"code", "server_tag", "include_brand_data": true} and "server_id" when the command line has one, in
  // this order.
  nlohmann::ordered_json InitialRequestData(std::string_view code) const;

 private:
  struct Overrides {
    std::optional<std::string> baseUrl;
    std::optional<std::string> latencyUrl;
    std::optional<std::string> liveBaseUrl;
    std::optional<std::string> liveEdgeUrl;
  };

  std::optional<std::string> address(std::optional<std::string> Overrides::*override,
                                     std::optional<std::string> ClientConfiguration::*configured) const;
  void setOverride(std::optional<std::string> Overrides::*override, std::optional<std::string> url);

  const CommandLineArguments& arguments_;
  const ConfigurationSource configuration_;

  mutable std::mutex mutex_;
  Overrides overrides_;
};

}  // namespace orvanta
