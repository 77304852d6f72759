#include "agent/ui/panes/group_key_entry.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>

#include "agent/ui/panes/fake_pane_services.h"

namespace tarsel {

// Readable failures of the table.
void PrintTo(const GroupKeyEntry::Fields& f, std::ostream* out) {
  *out << "{text \"" << f.deviceGroupKey << "\", masked " << f.showMaskedGroupKey << ", length "
       << f.maskedKeyLength << ", editing " << f.isEditingGroupKey << ", focused " << f.groupKeyFieldFocused
       << ", edited " << f.hasEditedGroupKey << ", popover " << f.invalidKeyPopoverPresented << "}";
}
void PrintTo(GroupKeyEntry::Condition c, std::ostream* out) {
  const char* names[] = {"empty", "masked", "unmaskedForEditing", "typed"};
  *out << names[static_cast<int>(c)];
}

namespace {

using State = TarselClientModel::GroupKeyState;
using Fields = GroupKeyEntry::Fields;
using Condition = GroupKeyEntry::Condition;

const State kInitial{State::Initial{}};
const State kValidating{State::ValidatingGroupKey{}};
const State kInvalid{State::InvalidGroupKey{}};
const State kValid{State::ValidatedGroupKey{{"Acme", 42}}};

struct Harness {
  FakePaneServices services;
  int resets = 0;
  GroupKeyEntry entry{services, [this] { ++resets; }};
};

enum class Start { empty, masked, unmasked, typed, submitted };
const char* name(Start start) {
  const char* names[] = {"empty", "masked", "unmasked", "typed", "submitted"};
  return names[static_cast<int>(start)];
}

// The stored key of the masked starts: 9 characters.
constexpr const char* kStored = "ABCD-1234";

void reach(Harness& h, Start start) {
  if (start == Start::masked || start == Start::unmasked)
    h.services.plain[StorageKey::groupKey] = kStored;
  h.entry.load();
  if (start == Start::unmasked)
    h.entry.focusChanged(true);
  if (start == Start::typed || start == Start::submitted)
    h.entry.textEdited(" new-key ");
  if (start == Start::submitted) {
    h.entry.returnPressed();
    // The loop stores what it validates.
    h.services.plain[StorageKey::groupKey] = "new-key";
  }
  h.services.posted.clear();
  h.resets = 0;
}

Fields fields(std::string text, bool masked, int length, bool editing, bool focused, bool edited) {
  Fields f;
  f.deviceGroupKey = std::move(text);
  f.showMaskedGroupKey = masked;
  f.maskedKeyLength = length;
  f.isEditingGroupKey = editing;
  f.groupKeyFieldFocused = focused;
  f.hasEditedGroupKey = edited;
  return f;
}

TEST(GroupKeyEntryTest, Transitions) {
  struct Case {
    Start start;
    const char* event;
    std::function<void(Harness&)> apply;
    Fields expected;
    Condition condition;
    std::optional<std::string> posted;
  };
  const auto validateNow = [](Harness& h) { h.entry.validatePressed(kInitial); };
  const Case cases[] = {
      // Showing the pane.
      {Start::typed, "shown, key stored",
       [](Harness& h) {
         h.services.plain[StorageKey::groupKey] = kStored;
         h.entry.load();
       },
       fields("", true, 9, false, false, false), Condition::masked, kStored},
      {Start::masked, "shown, no key stored",
       [](Harness& h) {
         h.services.plain.erase(StorageKey::groupKey);
         h.entry.load();
       },
       fields("", false, 9, false, false, false), Condition::empty, std::nullopt},
      // Focus.
      {Start::masked, "focus", [](Harness& h) { h.entry.focusChanged(true); },
       fields("", false, 9, true, true, false), Condition::unmaskedForEditing, std::nullopt},
      {Start::masked, "focus then away",
       [](Harness& h) {
         h.entry.focusChanged(true);
         h.entry.focusChanged(false);
       },
       fields("", false, 9, true, false, false), Condition::unmaskedForEditing, std::nullopt},
      {Start::typed, "focus on typed text", [](Harness& h) { h.entry.focusChanged(true); },
       fields(" new-key ", false, 0, false, true, true), Condition::typed, std::nullopt},
      // Typing.
      {Start::empty, "type", [](Harness& h) { h.entry.textEdited("k"); }, fields("k", false, 0, false, false, true),
       Condition::typed, std::nullopt},
      {Start::unmasked, "type", [](Harness& h) { h.entry.textEdited("k"); }, fields("k", false, 9, true, true, true),
       Condition::typed, std::nullopt},
      // Submitting: trimmed, counted, posted once.
      {Start::typed, "Validate", validateNow, fields("new-key", false, 7, false, false, false), Condition::typed,
       "new-key"},
      {Start::typed, "Return", [](Harness& h) { h.entry.returnPressed(); },
       fields("new-key", false, 7, false, false, false), Condition::typed, "new-key"},
      {Start::submitted, "Return again", [](Harness& h) { h.entry.returnPressed(); },
       fields("new-key", false, 7, false, false, false), Condition::typed, "new-key"},
      {Start::submitted, "Validate again (disabled)", validateNow, fields("new-key", false, 7, false, false, false),
       Condition::typed, std::nullopt},
      {Start::empty, "spaces only, Validate and Return",
       [](Harness& h) {
         h.entry.textEdited(" \t\u00a0\u3000 ");
         h.entry.validatePressed(kInitial);
         h.entry.returnPressed();
       },
       fields(" \t\u00a0\u3000 ", false, 0, false, false, true), Condition::typed, std::nullopt},
      {Start::empty, "Return in an empty field", [](Harness& h) { h.entry.returnPressed(); },
       fields("", false, 0, false, false, false), Condition::empty, std::nullopt},
      {Start::typed, "Validate while validating", [](Harness& h) { h.entry.validatePressed(kValidating); },
       fields(" new-key ", false, 0, false, false, true), Condition::typed, std::nullopt},
      // Outcomes.
      {Start::submitted, "validated", [](Harness& h) { h.entry.stateChanged(kValid); },
       fields("", true, 7, false, false, false), Condition::masked, std::nullopt},
      {Start::masked, "validated", [](Harness& h) { h.entry.stateChanged(kValid); },
       fields("", true, 9, false, false, false), Condition::masked, std::nullopt},
      {Start::unmasked, "validated while typing",
       [](Harness& h) {
         h.entry.textEdited("typing");
         h.entry.stateChanged(kValid);
       },
       fields("typing", false, 9, true, true, true), Condition::typed, std::nullopt},
      {Start::unmasked, "validated, field still empty", [](Harness& h) { h.entry.stateChanged(kValid); },
       fields("", false, 9, true, true, false), Condition::unmaskedForEditing, std::nullopt},
      {Start::masked, "stored key rejected", [](Harness& h) { h.entry.stateChanged(kInvalid); },
       fields("", false, 9, false, false, false), Condition::empty, std::nullopt},
      {Start::submitted, "typed key rejected", [](Harness& h) { h.entry.stateChanged(kInvalid); },
       fields("new-key", false, 7, false, false, false), Condition::typed, std::nullopt},
      {Start::typed, "validating and initial change nothing",
       [](Harness& h) {
         h.entry.stateChanged(kValidating);
         h.entry.stateChanged(kInitial);
       },
       fields(" new-key ", false, 0, false, false, true), Condition::typed, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(name(c.start)) + " / " + c.event);
    Harness h;
    reach(h, c.start);
    c.apply(h);
    EXPECT_EQ(h.entry.fields(), c.expected);
    EXPECT_EQ(h.entry.condition(), c.condition);
    if (c.posted) {
      ASSERT_EQ(h.services.posted.size(), 1u);
      EXPECT_EQ(h.services.posted[0], FakePaneServices::validate(*c.posted));
    } else {
      EXPECT_TRUE(h.services.posted.empty());
    }
    // Whatever happened, a masked entry holds no text.
    if (h.entry.fields().showMaskedGroupKey) {
      EXPECT_TRUE(h.entry.fields().deviceGroupKey.empty());
    }
  }
}

TEST(GroupKeyEntryTest, ShowingWithoutAStoredKeyResetsOnlyThePanesState) {
  const char* blanks[] = {"", "   ", "\u2003\n"};
  for (const char* stored : blanks) {
    Harness h;
    h.services.plain[StorageKey::groupKey] = stored;
    h.entry.load();
    EXPECT_EQ(h.resets, 1) << stored;
    // A blank stored key is never sent: the loop would keep it as the organisation's key.
    EXPECT_TRUE(h.services.posted.empty()) << stored;
    EXPECT_TRUE(h.entry.showsPlaceholder());
  }
}

TEST(GroupKeyEntryTest, ValidateIsEnabledOnlyAfterAnEditOfANonBlankText) {
  struct Case {
    std::function<void(Harness&)> apply;
    State state;
    bool enabled;
  };
  const Case cases[] = {
      {[](Harness&) {}, kInitial, false},
      {[](Harness& h) { h.entry.textEdited("   "); }, kInitial, false},
      {[](Harness& h) { h.entry.textEdited(" k "); }, kInitial, true},
      {[](Harness& h) { h.entry.textEdited(" k "); }, kInvalid, true},
      {[](Harness& h) { h.entry.textEdited(" k "); }, kValid, true},
      {[](Harness& h) { h.entry.textEdited(" k "); }, kValidating, false},
      // The first press clears the edit, so there is no second press.
      {[](Harness& h) {
         h.entry.textEdited("k");
         h.entry.validatePressed(kInitial);
       },
       kInitial, false},
  };
  int row = 0;
  for (const auto& c : cases) {
    Harness h;
    h.entry.load();
    c.apply(h);
    EXPECT_EQ(h.entry.validateEnabled(c.state), c.enabled) << "row " << row++;
  }
}

TEST(GroupKeyEntryTest, BulletsCountWhatAReaderSees) {
  struct Case {
    std::string stored;
    int bullets;
  };
  const Case cases[] = {
      {std::string(36, 'a'), 36},
      {"  " + std::string(36, 'a') + "\n", 36},
      // "é" as e and a combining accent, a flag and a family emoji each count once.
      {"e\u0301\U0001F1E9\U0001F1EA\U0001F468\u200D\U0001F469\u200D\U0001F467", 3},
  };
  for (const auto& c : cases) {
    Harness h;
    h.services.plain[StorageKey::groupKey] = c.stored;
    h.entry.load();
    std::string expected;
    for (int i = 0; i < c.bullets; ++i)
      expected += "\u2022";
    EXPECT_EQ(h.entry.bullets(), expected);
    EXPECT_FALSE(h.entry.showsPlaceholder());
    h.entry.focusChanged(true);
    EXPECT_EQ(h.entry.bullets(), "");
    EXPECT_TRUE(h.entry.showsPlaceholder());
    EXPECT_EQ(h.services.get(StorageKey::groupKey), c.stored) << "the stored key is untouched";
  }
}

TEST(GroupKeyEntryTest, HelpPopoverTogglesAndStatusTexts) {
  Harness h;
  h.entry.helpPressed();
  EXPECT_TRUE(h.entry.fields().invalidKeyPopoverPresented);
  h.entry.helpPressed();
  EXPECT_FALSE(h.entry.fields().invalidKeyPopoverPresented);

  EXPECT_EQ(groupKeyStatusText(kInitial), "Waiting for group key...");
  EXPECT_EQ(groupKeyStatusText(kValidating), "Validating for group key...");
  EXPECT_EQ(groupKeyStatusText(kInvalid), "Invalid key!");
  EXPECT_EQ(groupKeyStatusText(kValid), "The key is valid: Acme, org: 42");
  EXPECT_EQ(groupKeyStatusText(State{State::ValidatedGroupKey{{"", -7}}}), "The key is valid: , org: -7");
}

TEST(GroupKeyEntryTest, TrimmingRemovesUnicodeWhiteSpaceAndKeepsInvalidBytes) {
  struct Case {
    std::string text;
    std::string trimmed;
  };
  const Case cases[] = {
      {"  key  ", "key"},        {"\u00a0\u2003key\u3000\u2028\r\n", "key"},
      {"k e y", "k e y"},        {"\xff key \xfe", "\xff key \xfe"},
      {" \xe2\x80", "\xe2\x80"}, {"\t\n", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(trimmedText(c.text), c.trimmed) << c.text;
}

}  // namespace
}  // namespace tarsel
