#include "client/media/input/keyboard_manager.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "client/media/input/modifier_flags.h"
#include "client/media/input/virtual_key_keysyms.h"
#include "platform/input/modifiers.h"

namespace orvanta {
namespace {

constexpr std::optional<uint16_t> kNone;

TEST(KeyboardManagerTest, NamesCharactersAndModifierKeys) {
  struct Case {
    std::string text;
    std::optional<uint16_t> byName;
    std::optional<uint16_t> byCharacter;
    bool modifier;
  };
  const Case cases[] = {
      {"Escape", 53, kNone, false},  {"escape", 53, kNone, false},      {"Esc", 53, kNone, false},
      {"esc", 53, kNone, false},     {"ESC", kNone, kNone, false},      {"ESCAPE", kNone, kNone, false},
      {"Shift", 56, kNone, false},   {"shift", kNone, kNone, false},    {"Tab", 48, kNone, true},
      {"tab", 48, kNone, true},      {"Meta", 55, kNone, true},         {"meta", kNone, kNone, false},
      {"Control", 59, kNone, true},  {"Alt", 58, kNone, true},          {"A", kNone, 0, false},
      {"a", kNone, 0, false},        {"!", kNone, 18, false},           {"-", 27, kNone, false},
      {"_", 27, kNone, false},       {"~", 50, kNone, false},           {"`", 50, kNone, false},
      {" ", 49, kNone, false},       {"\"", kNone, 39, false},          {"|", kNone, 42, false},
      {"@", kNone, 19, false},       {"Clear", 117, kNone, false},      {"Delete", 117, kNone, false},
      {"NumLock", 71, kNone, false}, {"ArrowLeft", 123, kNone, false},  {"Enter", 36, kNone, false},
      {"F13", 105, kNone, false},    {"F14", kNone, kNone, false},      {"", kNone, kNone, false},
      {"ab", kNone, kNone, false},   {"\xc3\xa9", kNone, kNone, false},  // é
  };
  KeyboardManager manager;
  for (const auto& c : cases) {
    EXPECT_EQ(manager.keyCode(c.text), c.byName) << '"' << c.text << '"';
    EXPECT_EQ(manager.keyCodeForCharacter(c.text), c.byCharacter) << '"' << c.text << '"';
    EXPECT_EQ(manager.isModifierKey(c.text), c.modifier) << '"' << c.text << '"';
  }
}

TEST(KeyboardManagerTest, EveryCodeOfTheTablesHasAKeysym) {
  KeyboardManager manager;
  const char* names[] = {"F1",       "F2",       "F3",     "F4",      "F5",        "F6",        "F7",
                         "F8",       "F9",       "F10",    "F11",     "F12",       "F13",       "Home",
                         "PageUp",   "PageDown", "End",    "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight",
                         "Delete",   "Meta",     "Shift",  "Enter",   "Escape",    "Backspace", "Tab",
                         "Space",    "-",        "~",      "Control", "Alt",       "Decimal",   "NumLock",
                         "Multiply", "Add",      "Divide", "Subtract"};
  for (const char* name : names)
    EXPECT_TRUE(keysymForVirtualKey(*manager.keyCode(name)).has_value()) << name;
  const std::string characters = "abcdefghijklmnopqrstuvwxyz0123456789=[]\\;',./";
  for (char c : characters) {
    auto code = manager.keyCodeForCharacter(std::string(1, c));
    ASSERT_TRUE(code.has_value()) << c;
    // The key's unshifted symbol is the character itself.
    EXPECT_EQ(keysymForVirtualKey(*code), static_cast<uint32_t>(c)) << c;
  }
  struct Case {
    uint16_t code;
    std::optional<uint32_t> keysym;
  };
  const Case cases[] = {{53, 0xff1b},         {55, 0xffeb},         {56, 0xffe1},
                        {123, 0xff51},        {117, 0xffff},        {51, 0xff08},
                        {0x3F, std::nullopt}, {0x0A, std::nullopt}, {127, std::nullopt}};
  for (const auto& c : cases)
    EXPECT_EQ(keysymForVirtualKey(c.code), c.keysym) << c.code;
}

TEST(KeyboardManagerTest, ModifierFlagsTable) {
  struct Case {
    std::set<std::string> names;
    uint64_t flags;
    unsigned platform;
  };
  const Case cases[] = {
      {{}, 0, 0},
      {{"shift"}, 131072, platform::modifier::shift},
      {{"control"}, 262144, platform::modifier::control},
      {{"alt"}, 524288, platform::modifier::alt},
      {{"meta"}, 1048576, platform::modifier::super},
      {{"option", "tab", "Meta"}, 0, 0},
      {{"shift", "meta", "tab"}, 131072 | 1048576, platform::modifier::shift | platform::modifier::super},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(modifierFlags(c.names), c.flags);
    EXPECT_EQ(platformModifiers(c.flags), c.platform);
  }
}

}  // namespace
}  // namespace orvanta
