#pragma once

#include <cstdint>
#include <string>

namespace orvanta {

// The text of a set of keyboard modifier flags where a key combination is shown: the desktop's name of each
// named flag (see keyCombinationText), always in the order control, option (Alt), shift, command (the Super
// key). Other bits add nothing.
class ModifierGlyphs final {
 public:
  static constexpr std::uint64_t kShift = 0x20000;
  static constexpr std::uint64_t kControl = 0x40000;
  static constexpr std::uint64_t kOption = 0x80000;
  static constexpr std::uint64_t kCommand = 0x100000;

  static std::string description(std::uint64_t flags);
};

}  // namespace orvanta
