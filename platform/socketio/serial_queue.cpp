#include "platform/socketio/serial_queue.h"

#include <exception>

#include "platform/log/log.h"

namespace platform::socketio {

SerialQueue::SerialQueue(std::string label) : state_(std::make_shared<State>()) {
  state_->label = std::move(label);
  thread_ = std::thread(&SerialQueue::run, state_);
}

SerialQueue::~SerialQueue() {
  const bool fromOwnThread = isCurrent();
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    state_->abandoned = fromOwnThread;
  }
  state_->wake.notify_all();
  // The thread holds the state itself, so it may outlive this object.
  if (fromOwnThread)
    thread_.detach();
  else
    thread_.join();
}

void SerialQueue::post(std::function<void()> work) {
  {
    std::lock_guard lock(state_->mutex);
    state_->work.push_back(std::move(work));
  }
  state_->wake.notify_one();
}

void SerialQueue::run(std::shared_ptr<State> state) {
  for (;;) {
    std::function<void()> next;
    {
      std::unique_lock lock(state->mutex);
      state->wake.wait(lock, [&] { return state->stopping || !state->work.empty(); });
      if (state->work.empty() || state->abandoned)
        return;
      next = std::move(state->work.front());
      state->work.pop_front();
    }
    try {
      next();
    } catch (const std::exception& e) {
      platform::log(LogLevel::error, state->label,
                    std::string("A task ended with an exception: ") + e.what());
    } catch (...) {
      platform::log(LogLevel::error, state->label, "A task ended with an exception of unknown type");
    }
  }
}

}  // namespace platform::socketio
