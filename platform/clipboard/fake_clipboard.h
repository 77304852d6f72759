#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/clipboard/clipboard.h"

namespace platform {

// A clipboard the test fills: each `copy` changes the count once, as a copy on the desktop does.
class FakeClipboard final : public Clipboard {
 public:
  int64_t changeCount() override {
    std::lock_guard lock(mutex_);
    ++countReads;
    return count_;
  }
  int64_t settledChangeCount() override { return changeCount(); }
  std::optional<std::string> text() override {
    // A copy made while the owner answers: the read finds the newer copy's text.
    if (auto copyWhileReading = std::exchange(onNextTextRead, nullptr))
      copyWhileReading();
    std::lock_guard lock(mutex_);
    ++textReads;
    return text_;
  }

  // A copy of `text`; nothing is a copy without plain text (an image).
  void copy(std::optional<std::string> text) {
    std::lock_guard lock(mutex_);
    ++count_;
    text_ = std::move(text);
  }

  // Runs once, at the start of the next text read (from the reading thread).
  std::function<void()> onNextTextRead;
  int countReads = 0;
  int textReads = 0;

 private:
  std::mutex mutex_;
  int64_t count_ = 0;
  std::optional<std::string> text_;
};

}  // namespace platform
