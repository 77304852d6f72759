#include "client/media/physical_display_id.h"

#include "client/framework/system/display_identifier.h"
#include "platform/x11/display_list.h"

namespace orvanta {

std::string physicalDisplayID(const platform::DisplayInfo& display) {
  if (display.edid) {
    return displayIdentifierString(display.edid->manufacturerId, display.edid->productCode,
                                   display.edid->serialNumber);
  }
  return "monitor:" + display.name;
}

}  // namespace orvanta
