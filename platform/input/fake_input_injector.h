#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/input/input_injector.h"

namespace platform {

// Records every call as one line of text, for tests of what is posted in which order:
//   "move 10,20", "button 1 down", "scroll up=3 left=0", "key 0x61 down", "char 0x41 up".
class FakeInputInjector final : public InputInjector {
 public:
  void moveTo(int x, int y) override { record("move " + std::to_string(x) + "," + std::to_string(y)); }
  void button(PointerButton button, bool pressed) override {
    record("button " + std::to_string(static_cast<int>(button)) + (pressed ? " down" : " up"));
  }
  void scroll(int64_t up, int64_t left) override {
    record("scroll up=" + std::to_string(up) + " left=" + std::to_string(left));
  }
  bool key(uint32_t keysym, bool pressed, KeyMode mode) override {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%x", keysym);
    record(std::string(mode == KeyMode::key ? "key " : "char ") + hex + (pressed ? " down" : " up"));
    return keysym != 0;
  }

  std::vector<std::string> calls() const {
    std::lock_guard<std::mutex> guard(lock_);
    return calls_;
  }
  void clear() {
    std::lock_guard<std::mutex> guard(lock_);
    calls_.clear();
  }

 private:
  void record(std::string call) {
    std::lock_guard<std::mutex> guard(lock_);
    calls_.push_back(std::move(call));
  }

  mutable std::mutex lock_;
  std::vector<std::string> calls_;
};

}  // namespace platform
