#include "client/framework/tarsel_utils.h"

#include "client/framework/client_configuration.h"

namespace orvanta {

bool TarselUtils::isUsedInTarsel() {
  return ClientConfiguration::shared().usedInTarsel;
}

}  // namespace orvanta
