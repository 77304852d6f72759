#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/media/static_text_renderer.h"

namespace platform {

// A black picture with one white pixel per character of the text along the first row, so tests can tell
// texts apart; `fail` makes every render give nothing.
class FakeStaticTextRenderer final : public StaticTextRenderer {
 public:
  std::shared_ptr<const std::vector<uint8_t>> render(const std::string& text,
                                                     int width,
                                                     int height) override {
    std::lock_guard<std::mutex> guard(lock_);
    texts_.push_back(text);
    if (fail_ || width <= 0 || height <= 0)
      return nullptr;
    auto pixels = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(width) * height * 4, 0);
    for (size_t i = 0; i < pixels->size(); i += 4)
      (*pixels)[i + 3] = 0xff;
    for (size_t i = 0; i < text.size() && i < static_cast<size_t>(width); ++i)
      std::fill_n(pixels->begin() + static_cast<std::ptrdiff_t>(i * 4), 3, uint8_t{0xff});
    return pixels;
  }

  void setFail(bool fail) {
    std::lock_guard<std::mutex> guard(lock_);
    fail_ = fail;
  }
  std::vector<std::string> texts() const {
    std::lock_guard<std::mutex> guard(lock_);
    return texts_;
  }

 private:
  mutable std::mutex lock_;
  bool fail_ = false;
  std::vector<std::string> texts_;
};

}  // namespace platform
