#include "client/media/input/rc_text_event.h"

#include "client/media/input/ovio.h"

namespace orvanta {

void RCTextEvent::execute(OVIO& input) {
  input.typeText(string);
}

}  // namespace orvanta
