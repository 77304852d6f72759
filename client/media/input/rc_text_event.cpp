#include "client/media/input/rc_text_event.h"

#include "client/media/input/ovio.h"

namespace orvanta {

void RCTextEvent::execute() {
  OVIO::shared()->typeText(string);
}

}  // namespace orvanta
