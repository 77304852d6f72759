#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace platform::socketio {

// A thread that runs posted work one item at a time, in order: the default handler queue of a socket client.
// Work that throws is logged with the queue's label and dropped; the queue goes on with the next item.
class SerialQueue final {
 public:
  explicit SerialQueue(std::string label = "Socket Handler Queue");
  // Runs what is already queued, then joins the thread. Destroyed from its own thread (the last owner let go
  // inside a work item), it lets that item finish and drops what is still queued instead.
  ~SerialQueue();

  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  void post(std::function<void()> work);
  bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }
  const std::string& label() const { return state_->label; }

 private:
  struct State {
    std::string label;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> work;
    bool stopping = false;
    bool abandoned = false;
  };

  static void run(std::shared_ptr<State> state);

  std::shared_ptr<State> state_;
  std::thread thread_;
};

}  // namespace platform::socketio
