#include "client/framework/text/key_combination.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using M = ModifierKey;

TEST(KeyCombinationTest, NamesTheDesktopsModifiersInOneOrderJoinedByNonBreakingSpaces) {
  const struct {
    const char* name;
    std::vector<ModifierKey> modifiers;
    std::string_view key;
    std::string text;
  } cases[] = {
      {"the curtain's keys", {M::super}, "Escape", "Super\u00A0+\u00A0Escape"},
      {"the order given does not matter",
       {M::super, M::shift, M::alt, M::control},
       "Q",
       "Ctrl\u00A0+\u00A0Alt\u00A0+\u00A0Shift\u00A0+\u00A0Super\u00A0+\u00A0Q"},
      {"a modifier given twice is named once", {M::shift, M::shift}, "F1", "Shift\u00A0+\u00A0F1"},
      {"no modifier", {}, "Escape", "Escape"},
      {"modifiers alone", {M::control, M::alt}, "", "Ctrl\u00A0+\u00A0Alt"},
      {"nothing", {}, "", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(keyCombinationText(c.modifiers, c.key), c.text) << c.name;
}

}  // namespace
}  // namespace orvanta
