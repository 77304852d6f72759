#include "client/ui/foundation/modifier_glyphs.h"

namespace orvanta {

std::string ModifierGlyphs::description(std::uint64_t flags) {
  static constexpr struct {
    std::uint64_t flag;
    const char* glyph;
  } kGlyphs[] = {
      {kControl, "\u2303"},
      {kOption, "\u2325"},
      {kShift, "\u21E7"},
      {kCommand, "\u2318"},
  };
  std::string text;
  for (const auto& entry : kGlyphs) {
    if ((flags & entry.flag) != 0)
      text += entry.glyph;
  }
  return text;
}

}  // namespace orvanta
