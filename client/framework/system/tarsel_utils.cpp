#include "client/framework/system/tarsel_utils.h"

#include "client/framework/storage/client_configuration.h"

namespace orvanta {

bool TarselUtils::isUsedInTarsel() {
  return ClientConfiguration::shared().usedInTarsel;
}

}  // namespace orvanta
