#pragma once

namespace orvanta {

// The state loop as the "state" channel feeds it. Called on the socket queue; the loop queues each call as
// its feedback event on its own thread (holding itself weakly) and returns.
class StateChannelDelegate {
 public:
  virtual ~StateChannelDelegate() = default;

  // Whether the chat pane should have the focus (true when the shared data does not say).
  virtual void insertFocusOnChat(bool focusOnChat) = 0;
  // The stream's shared "stream" value became "paused" / "broadcasting".
  virtual void streamPaused() = 0;
  virtual void streamResumed() = 0;
};

}  // namespace orvanta
