#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/framework/storage/client_configuration.h"

class QGuiApplication;

namespace orvanta {

// Why the client cannot start without its configuration, as a person reads it: the missing key, each file
// looked at in order with what became of it, and where the example configuration is (when it is installed).
// `localized` gives the user's text for a key of the translation tables.
struct ConfigurationProblem {
  std::string title;
  std::string message;
};
ConfigurationProblem describeConfigurationProblem(
    std::string_view missingKey,
    const std::vector<ClientConfiguration::FileReading>& readings,
    const std::optional<std::filesystem::path>& example,
    const std::function<std::string(std::string_view)>& localized);

// The example configuration the package installs, found from the running program (<prefix>/libexec/orvanta/
// Orvanta gives <prefix>/share/doc/orvanta/client.json.example); none when it is not there.
std::optional<std::filesystem::path> installedConfigurationExample();

// Shows `problem` in a window with the product's icon until the person closes it (its OK button, Return,
// Escape or the window's close control). Runs the application's event loop meanwhile.
void showConfigurationProblem(QGuiApplication& application, const ConfigurationProblem& problem);

}  // namespace orvanta
