#include "platform/socketio/callback_gate.h"

#include <algorithm>
#include <vector>

namespace platform::socketio {
namespace {

// The gates whose callbacks this thread is inside, innermost last (a callback may run others inline).
thread_local std::vector<const CallbackGate*> inside;

}  // namespace

bool CallbackGate::run(const std::function<void()>& work) {
  {
    std::lock_guard lock(mutex_);
    if (!open_)
      return false;
    ++running_;
  }
  inside.push_back(this);
  struct Leave {
    CallbackGate& gate;
    ~Leave() {
      inside.pop_back();
      std::lock_guard lock(gate.mutex_);
      --gate.running_;
      gate.idle_.notify_all();
    }
  } leave{*this};
  work();
  return true;
}

void CallbackGate::close() {
  const auto own = std::count(inside.begin(), inside.end(), this);
  std::unique_lock lock(mutex_);
  open_ = false;
  idle_.wait(lock, [&] { return running_ <= own; });
}

bool CallbackGate::isOpen() const {
  std::lock_guard lock(mutex_);
  return open_;
}

}  // namespace platform::socketio
