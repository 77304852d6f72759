#pragma once

#include <memory>

#include "base/thread_dispatch_queue.h"
#include "client/media/input/executable_event.h"
#include "client/media/input/ovio.h"

namespace orvanta {

// Runs text, paste, focus and shell commands one at a time, in arrival order, on a thread of their own, so a
// long shell command never holds up pointer and key input, and typing never interleaves with another paste.
class GenericCommandQueue final {
 public:
  // `input`: where the commands post what they type and paste.
  explicit GenericCommandQueue(std::shared_ptr<OVIO> input)
      : input_(std::move(input)), queue_(std::make_shared<ThreadDispatchQueue>("RC Generic Commands")) {}

  // `done` (may be empty) runs on the queue after the command.
  void execute(std::shared_ptr<ExecutableEvent> command, std::function<void()> done = {}) {
    queue_->async([command = std::move(command), done = std::move(done), input = input_] {
      command->execute(*input);
      if (done)
        done();
    });
  }

 private:
  std::shared_ptr<OVIO> input_;
  std::shared_ptr<ThreadDispatchQueue> queue_;
};

}  // namespace orvanta
