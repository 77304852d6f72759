#include "client/media/input/ovio.h"

#include <gtest/gtest.h>

#include "client/media/input/input_test_fixture.h"
#include "client/media/input/modifier_flags.h"
#include "client/media/input/rc_focus_event.h"
#include "client/media/input/rc_paste_event.h"
#include "client/media/input/rc_text_event.h"

namespace orvanta {
namespace {

using Calls = std::vector<std::string>;

class OVIOTest : public testing::Test, protected test::OVIOFixture {};

TEST_F(OVIOTest, TypingHoldsShiftAroundShiftedCharactersAndSkipsOthers) {
  struct Case {
    std::string text;
    Calls expected;
  };
  const Case cases[] = {
      {"Hi!",
       {"key 0xffe1 down", "char 0x48 down", "char 0x48 up", "key 0xffe1 up", "char 0x69 down",
        "char 0x69 up", "key 0xffe1 down", "char 0x21 down", "char 0x21 up", "key 0xffe1 up"}},
      {"a b-",
       {"char 0x61 down", "char 0x61 up", "char 0x20 down", "char 0x20 up", "char 0x62 down", "char 0x62 up",
        "char 0x2d down", "char 0x2d up"}},
      {"_~",
       {"key 0xffe1 down", "char 0x5f down", "char 0x5f up", "key 0xffe1 up", "key 0xffe1 down",
        "char 0x7e down", "char 0x7e up", "key 0xffe1 up"}},
      {"\xc3\xa9\n\t\xe2\x82\xac", {}},  // é, line feed, tab, €
      {"", {}},
  };
  for (const auto& c : cases) {
    injector->clear();
    RCTextEvent(c.text).execute(*ovio);
    EXPECT_EQ(injector->calls(), c.expected) << c.text;
    EXPECT_TRUE(ovio->pressedModifiers().empty()) << "no Shift is left behind after " << c.text;
    EXPECT_TRUE(ovio->pressedKeys().empty());
  }
}

TEST_F(OVIOTest, ModifierNamesAreHeldKeysAndTracked) {
  ovio->keyDown("Meta", 55);
  EXPECT_EQ(ovio->currentModifierFlags(), modifier_flags::meta);
  ovio->keyDown("option");  // tracked, but no flag and no key
  ovio->keyDown("Escape", 53);
  ovio->keyDown("NoSuchKey");  // nothing posted, nothing recorded
  EXPECT_EQ(injector->calls(), (Calls{"key 0xffeb down", "key 0xff1b down"}));
  EXPECT_EQ(ovio->pressedModifiers(), (std::set<std::string>{"meta", "option"}));
  EXPECT_EQ(ovio->pressedKeys().size(), 2u);
  EXPECT_EQ(ovio->pressedKeys().count("Escape-53"), 1u);

  injector->clear();
  ovio->releaseAllKeys();
  // Super goes up once, by its hold.
  auto calls = injector->calls();
  std::sort(calls.begin(), calls.end());
  EXPECT_EQ(calls, (Calls{"key 0xff1b up", "key 0xffeb up"}));
  EXPECT_EQ(ovio->pressedModifiers(), std::set<std::string>{"option"});
  EXPECT_TRUE(ovio->pressedKeys().empty());
  EXPECT_EQ(ovio->currentModifierFlags(), 0u);
}

TEST_F(OVIOTest, PasteGoesThroughTheClipboardOrIsTyped) {
  RCPasteEvent("Ok").execute(*ovio);
  EXPECT_EQ(clipboard, "Ok");
  EXPECT_EQ(injector->calls(),
            (Calls{"key 0x0 down", "key 0xffe3 down", "key 0x76 down", "key 0x76 up", "key 0xffe3 up"}));

  injector->clear();
  clipboard.clear();
  typesInstead = true;  // login window or locked screen
  RCPasteEvent("Ok").execute(*ovio);
  EXPECT_EQ(clipboard, "") << "the clipboard is left alone";
  EXPECT_EQ(injector->calls(), (Calls{"key 0xffe1 down", "char 0x4f down", "char 0x4f up", "key 0xffe1 up",
                                      "char 0x6b down", "char 0x6b up"}));
}

TEST_F(OVIOTest, FocusPostsNothingAndUnknownDisplaysSitAtTheOrigin) {
  RCFocusEvent(true).execute(*ovio);
  EXPECT_TRUE(injector->calls().empty());
  EXPECT_EQ(ovio->displayOrigin(2), (std::pair<int, int>{1440, 0}));
  EXPECT_EQ(ovio->displayOrigin(99), (std::pair<int, int>{0, 0}));
}

}  // namespace
}  // namespace orvanta
