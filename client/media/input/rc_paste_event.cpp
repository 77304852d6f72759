#include "client/media/input/rc_paste_event.h"

#include "client/media/input/ovio.h"

namespace orvanta {

void RCPasteEvent::execute() {
  OVIO::shared()->paste(string);
}

}  // namespace orvanta
