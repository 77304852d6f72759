#include "client/media/input/rc_text_event.h"

#include "client/media/input/ovio.h"

namespace orvanta {

void RCTextEvent::execute() {
  OVIO::shared()->typeText(string);
}

void RCPasteEvent::execute() {
  OVIO::shared()->paste(string);
}

}  // namespace orvanta
