#pragma once

#include "client/ui/foundation/window_utility.h"

namespace orvanta {

// Raises the main window (and the newest request window above it) when the view that carries it comes on
// screen: dialogs that must not stay hidden behind other programs. Nothing happens when it goes away.
class WindowRevealer final {
 public:
  explicit WindowRevealer(WindowUtility& utility) : utility_(utility) {}
  void onAppear() { utility_.bringMainWindowToFront(); }

 private:
  WindowUtility& utility_;
};

}  // namespace orvanta
