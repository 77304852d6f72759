#include "platform/accessibility/window_stacking.h"

#include <algorithm>
#include <limits>

namespace platform {

bool rectContains(const AXRect& rect, double x, double y) {
  return rect.width > 0 && rect.height > 0 && x >= rect.x && y >= rect.y && x < rect.x + rect.width &&
         y < rect.y + rect.height;
}

std::vector<std::size_t> hitTestOrder(const std::vector<WindowCandidate>& candidates,
                                      const std::vector<StackedWindow>& stacking,
                                      double x,
                                      double y) {
  constexpr std::size_t kUnstacked = std::numeric_limits<std::size_t>::max();
  auto rankOf = [&](int32_t pid) {
    for (std::size_t index = 0; index < stacking.size(); ++index) {
      if (stacking[index].pid == pid && pid != 0 && rectContains(stacking[index].frame, x, y))
        return index;
    }
    return kUnstacked;
  };
  std::vector<std::size_t> order;
  for (std::size_t index = 0; index < candidates.size(); ++index) {
    if (rectContains(candidates[index].frame, x, y))
      order.push_back(index);
  }
  // A total order: stacking rank, then the process's first place among the candidates, then the active
  // window, then later windows first.
  struct Key {
    std::size_t rank;
    std::size_t group;
    bool inactive;
    std::size_t reversed;
    auto operator<=>(const Key&) const = default;
  };
  std::vector<Key> keys(candidates.size());
  for (auto index : order) {
    std::size_t group = index;
    for (std::size_t other = 0; other < index; ++other) {
      if (candidates[other].pid == candidates[index].pid) {
        group = other;
        break;
      }
    }
    keys[index] = {rankOf(candidates[index].pid), group, !candidates[index].active,
                   candidates.size() - index};
  }
  std::sort(order.begin(), order.end(),
            [&](std::size_t left, std::size_t right) { return keys[left] < keys[right]; });
  return order;
}

}  // namespace platform
