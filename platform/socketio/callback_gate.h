#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

namespace platform::socketio {

// Lets callbacks through until it is closed, and makes `close` wait for those already running: after
// `close` returns, nothing passes any more. Internal to platform/socketio.
//
// A callback may close its own gate (the owner destroyed from a handler): `close` then does not wait for
// that callback, which would wait for itself.
class CallbackGate final {
 public:
  // Runs `work` unless the gate is closed; true when it ran.
  bool run(const std::function<void()>& work);
  void close();
  bool isOpen() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable idle_;
  bool open_ = true;
  int running_ = 0;
};

}  // namespace platform::socketio
