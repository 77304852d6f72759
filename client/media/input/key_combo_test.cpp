#include "client/media/input/key_combo.h"

#include <gtest/gtest.h>

#include "client/media/input/key.h"
#include "platform/input/modifiers.h"

namespace orvanta {
namespace {

TEST(KeyComboTest, Descriptions) {
  struct Case {
    KeyCombo combo;
    std::string text;
  };
  const Case cases[] = {
      {{53, 256}, "\u2318\u238B"},
      {{0x0A, KeyCombo::controlKey | KeyCombo::shiftKey}, "\u2303\u21E7"},  // no key has 0x0A
      {{500, KeyCombo::commandKey}, "\u2318"},
      {{0, KeyCombo::commandKey | KeyCombo::shiftKey | KeyCombo::optionKey | KeyCombo::controlKey | 0x4000},
       "\u2303\u2325\u21E7\u2318A"},
      {{0x7A, 0}, "\uF860F1"},
      {{0x6D, 0}, "\uF861F10"},
      {{0x24, 0}, "\u21A9\uFE0E"},
      {{0x43, 0}, "\U0001D5D1"},
      {{0x27, 0}, "\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.combo.description(), c.text) << c.combo.carbonKeyCode << "/" << c.combo.carbonModifiers;
}

TEST(KeyComboTest, KeyCodesRoundTripWithTheGapsLeftOpen) {
  const uint32_t gaps[] = {0x0A, 0x34, 0x42, 0x44, 0x46, 0x4D, 0x5D,
                           0x5E, 0x5F, 0x66, 0x68, 0x6C, 0x6E, 0x70};
  for (uint32_t code = 0; code <= 130; ++code) {
    bool gap = std::find(std::begin(gaps), std::end(gaps), code) != std::end(gaps) || code > 126;
    auto key = keyFromCarbonKeyCode(code);
    EXPECT_EQ(key.has_value(), !gap) << code;
    if (key) {
      EXPECT_EQ(carbonKeyCode(*key), code);
    }
  }
  struct Case {
    Key key;
    uint32_t code;
  };
  const Case cases[] = {{Key::a, 0x00},       {Key::zero, 0x1D},        {Key::one, 0x12},
                        {Key::quote, 0x27},   {Key::keypadEnter, 0x4C}, {Key::escape, 0x35},
                        {Key::command, 0x37}, {Key::f17, 0x40},         {Key::help, 0x72},
                        {Key::upArrow, 0x7E}, {Key::mute, 0x4A},        {Key::function, 0x3F}};
  for (const auto& c : cases)
    EXPECT_EQ(carbonKeyCode(c.key), c.code);
}

TEST(KeyComboTest, PlatformCombinations) {
  auto superEscape = KeyCombo{53, KeyCombo::commandKey}.platformCombination();
  ASSERT_TRUE(superEscape);
  EXPECT_EQ(*superEscape, (platform::KeyCombination{0xff1b, platform::modifier::super}));
  auto all =
      KeyCombo{0, KeyCombo::shiftKey | KeyCombo::optionKey | KeyCombo::controlKey}.platformCombination();
  ASSERT_TRUE(all);
  EXPECT_EQ(all->modifiers,
            platform::modifier::shift | platform::modifier::alt | platform::modifier::control);
  EXPECT_FALSE((KeyCombo{0x3F, 0}.platformCombination())) << "the function key has no X keysym";
  EXPECT_FALSE((KeyCombo{0x10000, 0}.platformCombination()));
}

}  // namespace
}  // namespace orvanta
