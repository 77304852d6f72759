#pragma once

#include <mutex>

#include "platform/input/physical_input_grab.h"

namespace platform {

class FakePhysicalInputGrab final : public PhysicalInputGrab {
 public:
  bool grab(KeyCallback onKey) override {
    std::lock_guard<std::mutex> guard(lock_);
    callback_ = std::move(onKey);
    grabbed_ = grabSucceeds_;
    return grabSucceeds_;
  }
  void release() override {
    std::lock_guard<std::mutex> guard(lock_);
    callback_ = nullptr;
    grabbed_ = false;
  }
  bool grabbed() const override {
    std::lock_guard<std::mutex> guard(lock_);
    return grabbed_;
  }

  void setGrabSucceeds(bool succeeds) { grabSucceeds_ = succeeds; }
  // A key of a grabbed device, delivered on the test's thread.
  void pressKey(const InputEvent& event) {
    KeyCallback callback;
    {
      std::lock_guard<std::mutex> guard(lock_);
      callback = callback_;
    }
    if (callback)
      callback(event);
  }

 private:
  mutable std::mutex lock_;
  KeyCallback callback_;
  bool grabbed_ = false;
  bool grabSucceeds_ = true;
};

}  // namespace platform
