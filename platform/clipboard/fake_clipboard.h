#pragma once

#include <mutex>
#include <optional>
#include <string>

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
  std::optional<std::string> text() override {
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

  int countReads = 0;
  int textReads = 0;

 private:
  std::mutex mutex_;
  int64_t count_ = 0;
  std::optional<std::string> text_;
};

}  // namespace platform
