#include "client/ui/dialogs/session_code_rules.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(SessionCodeRulesTest, TrimmingTakesSpacesAndTabsFromTheEndsOnly) {
  struct Case {
    const char* code;
    const char* trimmed;
  } cases[] = {
      {"123456", "123456"},
      {"  123456\t", "123456"},
      {"12 34 56", "12 34 56"},  // inside stays
      {"\xC2\xA0"
       "123456"
       "\xE3\x80\x80",
       "123456"},                    // no-break and ideographic spaces
      {"\n123456\n", "\n123456\n"},  // line breaks are not trimmed
      {"   ", ""},
      {"", ""},
      {" \xC3\xA9 ", "\xC3\xA9"},  // a two-byte character at the end is not cut
  };
  for (const auto& c : cases)
    EXPECT_EQ(trimSessionCode(c.code), c.trimmed) << '"' << c.code << '"';
}

TEST(SessionCodeRulesTest, LengthCountsCharactersAsTheUserSeesThem) {
  struct Case {
    const char* text;
    std::size_t length;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"\xC3\xA9", 1},                                          // precomposed é
      {"e\xCC\x81", 1},                                         // e + combining acute
      {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 1},                  // thumbs up + skin tone
      {"\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB", 1},      // woman + ZWJ + laptop
      {"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\xF0\x9F\x87\xAB", 2},  // a flag, then a lone indicator
      {"\xFF\xFE"
       "a",
       3},              // stray bytes count one each
      {"\xE2\x82", 2},  // a cut sequence
  };
  for (const auto& c : cases)
    EXPECT_EQ(userPerceivedLength(c.text), c.length) << '"' << c.text << '"';
}

TEST(SessionCodeRulesTest, OnlyCodesOfSixNineOrTwelveCharactersAreSentAndTheHintShowsForTheRest) {
  struct Case {
    const char* code;
    bool accepted;
    bool hint;
  } cases[] = {
      {"", false, false},  // empty: no hint, but nothing is sent either
      {"      ", false, true},
      {"12345", false, true},
      {"123456", true, false},
      {"  123456  ", true, false},
      {"1234567", false, true},
      {"12345678", false, true},
      {"123456789", true, false},
      {"abcdefghij", false, true},
      {"abcdefghijk", false, true},
      {"ab-cd-ef-gh", false, true},
      {"ab-cd-ef-ghi", true, false},  // any characters count
      {"1234567890123", false, true},
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", true, false},  // six two-byte letters
      {"123\n456", false, true},                                          // a line break is a character
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sessionCodeLengthAccepted(c.code), c.accepted) << '"' << c.code << '"';
    EXPECT_EQ(showsWrongLengthHint(c.code), c.hint) << '"' << c.code << '"';
  }
}

TEST(SessionCodeRulesTest, TheShakeRestsInPlaceAndStaysWithinItsAmount) {
  for (double value : {0.0, 1.0 / 3, 2.0 / 3, 1.0, 2.0})
    EXPECT_NEAR(shakeOffset(value), 0.0, 1e-9) << value;
  EXPECT_NEAR(shakeOffset(1.0 / 6), 10.0, 1e-9);
  EXPECT_NEAR(shakeOffset(0.5), -10.0, 1e-9);
  for (int step = 0; step <= 200; ++step)
    EXPECT_LE(std::abs(shakeOffset(step / 100.0)), 10.0 + 1e-9);
}

}  // namespace
}  // namespace orvanta
