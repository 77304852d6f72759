#include "client/media/input/modifier_flags.h"

#include <string_view>

#include "platform/input/modifiers.h"

namespace orvanta {

namespace {

struct ModifierFlagsRow {
  std::string_view name;
  uint64_t flag;
  unsigned platform;
};

constexpr ModifierFlagsRow kModifierFlagsRows[] = {
    {"shift", modifier_flags::shift, platform::modifier::shift},
    {"control", modifier_flags::control, platform::modifier::control},
    {"alt", modifier_flags::alt, platform::modifier::alt},
    {"meta", modifier_flags::meta, platform::modifier::super},
};

}  // namespace

uint64_t modifierFlags(const std::set<std::string>& names) {
  uint64_t flags = 0;
  for (const auto& row : kModifierFlagsRows)
    if (names.count(std::string(row.name)) != 0)
      flags |= row.flag;
  return flags;
}

unsigned platformModifiers(uint64_t flags) {
  unsigned modifiers = 0;
  for (const auto& row : kModifierFlagsRows)
    if (flags & row.flag)
      modifiers |= row.platform;
  return modifiers;
}

}  // namespace orvanta
