#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace orvanta {

// Modifier flags of remote-control input, by the held modifier names of the technician ("shift", "control",
// "alt", "meta"). The values are the technician side's; platformModifiers turns them into the X modifiers the
// injector holds ("meta" is Super).
namespace modifier_flags {
constexpr uint64_t shift = 1ull << 17;
constexpr uint64_t control = 1ull << 18;
constexpr uint64_t alt = 1ull << 19;
constexpr uint64_t meta = 1ull << 20;
}  // namespace modifier_flags

// The flags of the held names; other names ("option", "tab") add nothing.
uint64_t modifierFlags(const std::set<std::string>& names);

// The platform/input modifier masks of the flags.
unsigned platformModifiers(uint64_t flags);

}  // namespace orvanta
