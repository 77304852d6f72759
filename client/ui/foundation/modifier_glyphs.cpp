#include "client/ui/foundation/modifier_glyphs.h"

#include <vector>

#include "client/framework/text/key_combination.h"

namespace orvanta {

std::string ModifierGlyphs::description(std::uint64_t flags) {
  static constexpr struct {
    std::uint64_t flag;
    ModifierKey key;
  } kModifiers[] = {
      {kControl, ModifierKey::control},
      {kOption, ModifierKey::alt},
      {kShift, ModifierKey::shift},
      {kCommand, ModifierKey::super},
  };
  std::vector<ModifierKey> held;
  for (const auto& entry : kModifiers) {
    if ((flags & entry.flag) != 0)
      held.push_back(entry.key);
  }
  return keyCombinationText(held, "");
}

}  // namespace orvanta
