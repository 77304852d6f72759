#pragma once

#include <cstdint>
#include <optional>

namespace kestrix {

// The orientation of an element, with integer raw values.
enum class Orientation : int64_t {
  unknown = 0,
  vertical = 1,
  horizontal = 2,
};

constexpr int64_t rawValue(Orientation orientation) {
  return static_cast<int64_t>(orientation);
}

constexpr std::optional<Orientation> orientationFromRaw(int64_t raw) {
  if (raw < 0 || raw > 2)
    return std::nullopt;
  return static_cast<Orientation>(raw);
}

}  // namespace kestrix
