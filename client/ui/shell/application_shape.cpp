#include "client/ui/shell/application_shape.h"

namespace orvanta {

void ApplicationShape::create(AppShape shape, const ShapeSetUp& steps) {
  const bool headless = shape == AppShape::headless;
  // The curtain must exist before any window: it covers the displays as soon as remote control asks for it.
  if (steps.setUpPrivacyCurtain)
    steps.setUpPrivacyCurtain();
  if (headless && steps.startScreenBorder)
    steps.startScreenBorder();
  if (steps.setUpWhiteboardOverlay)
    steps.setUpWhiteboardOverlay();
  if (steps.mainWindowExists && steps.sizeMainWindow && steps.mainWindowExists())
    steps.sizeMainWindow(kMainWindowWidth, kMainWindowHeight);
  // Inside the agent the agent decides when the client shows; a hand-made window would fight it.
  if (headless && !steps.usedInTarsel && steps.usesManualMainWindow && steps.startManualMainWindow &&
      steps.usesManualMainWindow())
    steps.startManualMainWindow();
}

}  // namespace orvanta
