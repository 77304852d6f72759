#pragma once

namespace platform {

// Modifier masks of key combinations, with the X server's values. The client's four modifier names map to
// them: "shift" Shift, "control" Control, "alt" Alt (Mod1), "meta" Super (Mod4).
namespace modifier {
constexpr unsigned shift = 1u << 0;
constexpr unsigned control = 1u << 2;
constexpr unsigned alt = 1u << 3;    // Mod1
constexpr unsigned super = 1u << 6;  // Mod4
}  // namespace modifier

}  // namespace platform
