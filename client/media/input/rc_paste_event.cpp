#include "client/media/input/rc_paste_event.h"

#include "client/media/input/ovio.h"

namespace orvanta {

void RCPasteEvent::execute(OVIO& input) {
  input.paste(string);
}

}  // namespace orvanta
