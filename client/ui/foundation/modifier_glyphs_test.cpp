#include "client/ui/foundation/modifier_glyphs.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(ModifierGlyphsTest, GlyphsInFixedOrder) {
  using G = ModifierGlyphs;
  const struct {
    std::uint64_t flags;
    const char* text;
  } cases[] = {
      {0, ""},
      {G::kCommand | G::kShift, "\u21E7\u2318"},
      {G::kCommand | G::kShift | G::kOption | G::kControl, "\u2303\u2325\u21E7\u2318"},
      {G::kOption, "\u2325"},
      // Caps lock, numeric pad, help, function and unnamed bits add nothing.
      {0x10000, ""},
      {0x200000 | 0x400000 | 0x800000 | 0x1, ""},
      {0x10000 | G::kControl, "\u2303"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ModifierGlyphs::description(c.flags), c.text) << std::hex << c.flags;
}

}  // namespace
}  // namespace orvanta
