#pragma once

namespace orvanta {

// The remote-control loop as the "clipboard" channel switches clipboard synchronisation. Called on the
// socket queue.
class ClipboardChannelDelegate {
 public:
  virtual ~ClipboardChannelDelegate() = default;

  // On: every new text the user copies is sent on the channel; off: nothing is.
  virtual void setRemoteClipboardEnabled(bool enabled) = 0;
};

}  // namespace orvanta
