#include "client/media/input/rc_keyboard_event.h"

#include <gtest/gtest.h>

#include <set>

#include "client/media/input/input_test_fixture.h"
#include "client/media/input/modifier_flags.h"

namespace orvanta {
namespace {

using Calls = std::vector<std::string>;

// The loop's side of a key command: held names and curtain-dismiss calls.
struct Loop final : RCKeyboardEventDelegate {
  void agentClickedPrivacyCurtainDismissCombintaion() override { ++dismissCalls; }
  void insertModifier(const std::string& name) override { modifiers.insert(name); }
  void removeModifier(const std::string& name) override { modifiers.erase(name); }
  std::set<std::string> modifiers;
  int dismissCalls = 0;
};

class RCKeyboardEventTest : public testing::Test, protected test::OVIOFixture {
 protected:
  void run(bool down, const std::string& key, uint64_t flags) {
    std::unique_ptr<RCKeyboardEvent> event;
    if (down)
      event = std::make_unique<RCKeyDownEvent>(0, key);
    else
      event = std::make_unique<RCKeyUpEvent>(0, key);
    event->delegate = loop;
    event->execute(*ovio, flags);
  }
  std::shared_ptr<Loop> loop = std::make_shared<Loop>();
};

TEST_F(RCKeyboardEventTest, KeysNamesAndCharacters) {
  const uint64_t meta = modifier_flags::meta;
  struct Case {
    bool down;
    std::string key;
    uint64_t flags;
    Calls expected;
    std::set<std::string> modifiersAfter;
    int dismissCalls;
  };
  const Case cases[] = {
      {true, "ArrowLeft", 0, {"key 0xff51 down"}, {}, 0},
      {false, "ArrowLeft", 0, {"key 0xff51 up"}, {}, 0},
      {true, "Enter", 0, {"key 0xff0d down"}, {}, 0},
      {true, "NoSuchKey", 0, {}, {}, 0},
      {true, "A", 0, {"char 0x41 down"}, {}, 0},
      {true, "\xc3\xa9", 0, {"char 0xe9 down"}, {}, 0},
      {true, "\xe2\x82\xac", 0, {"char 0x10020ac down"}, {}, 0},
      {true, "", meta, {}, {}, 0},
      {true, "Meta", 0, {"key 0xffeb down"}, {"meta"}, 0},
      {true, "A", meta, {"key 0x61 down"}, {"meta"}, 0},
      {true, "-", meta, {"char 0x2d down"}, {"meta"}, 0},  // not in the character table: typed as itself
      {true, "\xc3\xa9", meta, {"char 0xe9 down"}, {"meta"}, 0},
      {true, "Escape", meta, {"key 0xff1b down"}, {"meta"}, 1},
      {false, "Escape", meta, {"key 0xff1b up"}, {"meta"}, 2},
      {false, "Meta", meta, {"key 0xffeb up"}, {}, 2},
      {true, "Escape", 0, {"key 0xff1b down"}, {}, 2},
      {true, "Shift", 0, {"key 0xffe1 down"}, {}, 2},
      {true, "Tab", 0, {"key 0xff09 down"}, {"tab"}, 2},
  };
  for (const auto& c : cases) {
    injector->clear();
    run(c.down, c.key, c.flags);
    EXPECT_EQ(injector->calls(), c.expected) << c.key;
    EXPECT_EQ(loop->modifiers, c.modifiersAfter) << c.key;
    EXPECT_EQ(loop->dismissCalls, c.dismissCalls) << c.key;
  }
}

TEST_F(RCKeyboardEventTest, AGoneLoopStillGetsTheKeyPosted) {
  RCKeyDownEvent event(53, "Meta");
  event.execute(*ovio, modifier_flags::meta);
  EXPECT_EQ(injector->calls(), (Calls{"key 0xffeb down"}));
}

}  // namespace
}  // namespace orvanta
