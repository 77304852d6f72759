#pragma once

#include "client/framework/observe/publisher.h"

namespace orvanta {

// The in-process announcement "SwitchToFileTransferTab": the session window should show its file-transfer
// view. Anyone may post it; the session views subscribe. Values go to the subscribers of that moment only.
struct SwitchToFileTransferTab final {
  static constexpr const char* kName = "SwitchToFileTransferTab";

  // From any thread; subscribers run on the posting thread.
  static void post();
  static Publisher<SwitchToFileTransferTab> publisher();
};

}  // namespace orvanta
