#include "client/ui/dialogs/about_rules.h"

#include "client/framework/text/version_text.h"

namespace orvanta {

std::string aboutProductName(const std::optional<std::string>& bundleName) {
  return bundleName ? *bundleName : "Unknown Product";
}

std::string aboutVersionText(const std::optional<std::string>& version,
                             const std::optional<std::string>& build) {
  return versionAndBuildText(version.value_or(""), build.value_or(""));
}

std::string aboutVersionAccessibilityLabel(const std::optional<std::string>& version,
                                           const std::optional<std::string>& build,
                                           const Localize& localize) {
  return localize("AboutVersion") + " " + version.value_or("") + " " + localize("BuildNumber") + " " +
         build.value_or("");
}

}  // namespace orvanta
