#include "client/framework/screens/ov_screen.h"

#include "platform/x11/display_list.h"

namespace orvanta {

OVScreen::OVScreen(const platform::DisplayInfo& screen)
    : frame{static_cast<double>(screen.frame.x), static_cast<double>(screen.frame.y),
            static_cast<double>(screen.frame.width), static_cast<double>(screen.frame.height)},
      backingScaleFactor(1.0),
      UID(screen.id) {}

}  // namespace orvanta
