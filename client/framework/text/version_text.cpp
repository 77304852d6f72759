#include "client/framework/text/version_text.h"

namespace orvanta {

std::string versionAndBuildText(std::string_view version, std::string_view build) {
  std::string text(version);
  text += " (";
  text += build;
  text += ")";
  return text;
}

}  // namespace orvanta
