#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/x11/screen_capturer.h"

namespace platform {

// A capturer that paints each requested pixel with `colorAt(x, y)` of the screen, or fails when told to.
class FakeScreenCapturer final : public ScreenCapturer {
 public:
  struct Call {
    Rect region;
    std::vector<uint32_t> excludedWindows;
  };

  // Default picture: a solid grey screen.
  FakeScreenCapturer() = default;

  void setColorAt(std::function<std::array<uint8_t, 4>(int x, int y)> colorAt) {
    std::lock_guard<std::mutex> guard(lock_);
    colorAt_ = std::move(colorAt);
  }
  // Every capture fails with `error` while it is not empty.
  void setFailure(std::string error) {
    std::lock_guard<std::mutex> guard(lock_);
    failure_ = std::move(error);
  }
  // Runs inside every capture, before the picture is read, with the windows that capture leaves out (other
  // threads' actions that land in the middle of a capture). It must not call the capturer.
  void setDuringCapture(std::function<void(const std::vector<uint32_t>& excludedWindows)> during) {
    std::lock_guard<std::mutex> guard(lock_);
    during_ = std::move(during);
  }
  std::vector<Call> calls() const {
    std::lock_guard<std::mutex> guard(lock_);
    return calls_;
  }

  orvanta::Expected<void> capture(const Rect& region,
                                  const std::vector<uint32_t>& excludedWindows,
                                  Image& into) override {
    std::lock_guard<std::mutex> guard(lock_);
    calls_.push_back(Call{region, excludedWindows});
    if (during_)
      during_(excludedWindows);
    if (!failure_.empty())
      return orvanta::Error{failure_};
    into = Image(region.width, region.height);
    for (int y = 0; y < region.height; ++y) {
      for (int x = 0; x < region.width; ++x) {
        auto color =
            colorAt_ ? colorAt_(region.x + x, region.y + y) : std::array<uint8_t, 4>{128, 128, 128, 255};
        std::copy(color.begin(), color.end(), into.pixel(x, y));
      }
    }
    return {};
  }

 private:
  mutable std::mutex lock_;
  std::function<std::array<uint8_t, 4>(int, int)> colorAt_;
  std::string failure_;
  std::function<void(const std::vector<uint32_t>&)> during_;
  std::vector<Call> calls_;
};

}  // namespace platform
