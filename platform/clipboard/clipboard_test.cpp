#include "platform/clipboard/clipboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

TEST(ValidUtf8Test, KeepsWellFormedTextAndReplacesEveryBadByte) {
  const std::string bad = "\xEF\xBF\xBD";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"plain ascii\n", "plain ascii\n"},
      {"zwei – ✓ 𝄞 é", "zwei – ✓ 𝄞 é"},
      {"a\xFF"
       "b",
       "a" + bad + "b"},
      {"\xC3", bad},                                // cut short
      {"\xC0\xAF", bad + bad},                      // overlong '/'
      {"\xE0\x80\xAF", bad + bad + bad},            // overlong three-byte form
      {"\xED\xA0\x80", bad + bad + bad},            // a surrogate
      {"\xF4\x90\x80\x80", bad + bad + bad + bad},  // above U+10FFFF
      {"\xE2\x82", bad + bad},                      // a three-byte sequence cut short
      {std::string("nul\0in", 6), std::string("nul\0in", 6)},
  };
  for (const auto& [input, expected] : cases)
    EXPECT_EQ(validUtf8(input), expected) << input;
}

}  // namespace
}  // namespace platform
