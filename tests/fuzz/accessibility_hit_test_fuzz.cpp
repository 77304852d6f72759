// The order of windows for a hit test, from geometry that other applications and the window system report
// (any values, including not-a-number and huge ones), and the role names of any role number.
#include <cstdint>

#include "platform/accessibility/atspi_mapping.h"
#include "platform/accessibility/window_stacking.h"
#include "tests/fuzz/fuzz_bytes.h"

namespace {

platform::AXRect rect(orvanta::fuzz::FuzzedBytes& bytes) {
  return {bytes.number<double>(), bytes.number<double>(), bytes.number<double>(), bytes.number<double>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orvanta::fuzz::FuzzedBytes bytes(data, size);
  std::vector<platform::WindowCandidate> candidates(bytes.byte() % 16);
  for (auto& candidate : candidates) {
    candidate.pid = bytes.byte() % 4;
    candidate.frame = rect(bytes);
    candidate.active = bytes.byte() % 2 == 0;
  }
  std::vector<platform::StackedWindow> stacking(bytes.byte() % 16);
  for (auto& window : stacking) {
    window.pid = bytes.byte() % 4;
    window.frame = rect(bytes);
  }
  const double x = bytes.number<double>();
  const double y = bytes.number<double>();
  auto order = platform::hitTestOrder(candidates, stacking, x, y);
  std::vector<bool> seen(candidates.size(), false);
  for (auto index : order) {
    if (index >= candidates.size() || seen[index] || !platform::rectContains(candidates[index].frame, x, y))
      std::abort();
    seen[index] = true;
  }
  auto names = platform::axRoleNamesFor(bytes.number<int32_t>(), bytes.byte() % 2 == 0);
  if (names.role.empty())
    std::abort();
  return 0;
}
