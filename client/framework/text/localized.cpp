#include "client/framework/text/localized.h"

#include "client/framework/text/internationalization_utility.h"

namespace orvanta {

std::string localized(std::string_view key) {
  return InternationalizationUtility::shared().translation(key);
}

}  // namespace orvanta
