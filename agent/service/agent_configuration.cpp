#include "agent/service/agent_configuration.h"

#include <cstdlib>
#include <system_error>

#include "client/framework/storage/user_defaults.h"

namespace tarsel {

std::filesystem::path AgentConfiguration::defaultFile() {
  if (const char* path = std::getenv("ORVANTA_AGENT_CONFIG"); path != nullptr && path[0] != '\0')
    return path;
  std::filesystem::path system = "/etc/orvanta/agent.json";
  std::error_code error;
  if (std::filesystem::exists(system, error))
    return system;
  return orvanta::UserDefaults::standardFile().parent_path() / "agent.json";
}

orvanta::ClientConfiguration AgentConfiguration::load(const std::filesystem::path& file) {
  auto configuration = orvanta::ClientConfiguration::load(file);
  if (!configuration.launchUnitName)
    configuration.launchUnitName = kDefaultLaunchUnitName;
  return configuration;
}

const orvanta::ClientConfiguration& AgentConfiguration::shared() {
  static const orvanta::ClientConfiguration configuration = load(defaultFile());
  return configuration;
}

}  // namespace tarsel
