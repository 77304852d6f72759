#include "client/ui/foundation/modifier_glyphs.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(ModifierGlyphsTest, TheDesktopsModifierNamesInFixedOrder) {
  using G = ModifierGlyphs;
  const struct {
    std::uint64_t flags;
    const char* text;
  } cases[] = {
      {0, ""},
      {G::kCommand | G::kShift, "Shift\u00A0+\u00A0Super"},
      {G::kCommand | G::kShift | G::kOption | G::kControl,
       "Ctrl\u00A0+\u00A0Alt\u00A0+\u00A0Shift\u00A0+\u00A0Super"},
      {G::kOption, "Alt"},
      // Caps lock, numeric pad, help, function and unnamed bits add nothing.
      {0x10000, ""},
      {0x200000 | 0x400000 | 0x800000 | 0x1, ""},
      {0x10000 | G::kControl, "Ctrl"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ModifierGlyphs::description(c.flags), c.text) << std::hex << c.flags;
}

}  // namespace
}  // namespace orvanta
