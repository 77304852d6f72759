#include "base/hex.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvanta {
namespace {

// The neighbours of each digit range in ASCII are where a range check goes wrong.
TEST(HexTest, ReadsDigitsOfEitherCaseAndNothingElse) {
  const std::vector<std::pair<char, int>> cases = {
      {'0', 0},  {'9', 9},  {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15},  {'/', -1}, {':', -1},
      {'`', -1}, {'g', -1}, {'@', -1}, {'G', -1}, {' ', -1}, {'\0', -1}, {'x', -1}, {'\xff', -1},
  };
  for (const auto& [c, value] : cases)
    EXPECT_EQ(hexDigitValue(c), value) << static_cast<int>(c);
}

TEST(HexTest, WritesTwoDigitsPerByteHighFirstInTheAskedCase) {
  const std::vector<uint8_t> bytes = {0x00, 0x0f, 0xa0, 0xff, 0x5c};
  EXPECT_EQ(hexEncode(bytes), "000fa0ff5c");
  EXPECT_EQ(hexEncode(bytes, HexCase::upper), "000FA0FF5C");
  EXPECT_EQ(hexEncode({}), "");
  // Only the low four bits of a value name its digit.
  EXPECT_EQ(hexDigit(0x1b), 'b');
  EXPECT_EQ(hexDigit(0xfe, HexCase::upper), 'E');
}

}  // namespace
}  // namespace orvanta
