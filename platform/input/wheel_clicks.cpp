#include "platform/input/wheel_clicks.h"

#include <algorithm>

namespace platform {

namespace {

void addAxis(std::vector<WheelClicks>& out, int64_t amount, int positive, int negative, int64_t limit) {
  if (amount == 0 || limit <= 0)
    return;
  // The magnitude of INT64_MIN does not fit: compare before negating.
  int64_t clicks = amount > 0 ? std::min(amount, limit) : (amount < -limit ? limit : -amount);
  out.push_back({amount > 0 ? positive : negative, clicks});
}

}  // namespace

std::vector<WheelClicks> wheelClicks(int64_t up, int64_t left, int64_t limit) {
  std::vector<WheelClicks> out;
  addAxis(out, up, 4, 5, limit);
  addAxis(out, left, 6, 7, limit);
  return out;
}

}  // namespace platform
