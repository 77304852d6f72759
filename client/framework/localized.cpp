#include "client/framework/localized.h"

#include "client/framework/internationalization_utility.h"

namespace orvanta {

std::string localized(std::string_view key) {
  return InternationalizationUtility::shared().translation(key);
}

}  // namespace orvanta
