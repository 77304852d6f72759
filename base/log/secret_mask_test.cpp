#include "base/log/secret_mask.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(SecretMaskTest, ShowsAtMostTheLastTwoCharactersAndTheLength) {
  struct Case {
    std::string secret;
    std::string masked;
  };
  const Case cases[] = {
      {"", "\u2026 (0)"},
      {"1234", "\u2026 (4)"},     // a PIN: only its length
      {"abcdefg", "\u2026 (7)"},  // one short of showing its ending
      {"12345642", "\u202642 (8)"},
      {"lv_VI97HAXpY6yYWAAAC", "\u2026AC (20)"},           // a connection id
      {"p\u00e4ssw\u00f6rt!9", "\u2026!9 (10)"},           // characters, not bytes, are counted
      {"secret-\u00e9\u00e9", "\u2026 (9)"},               // the ending is not plain ASCII
      {"token with\n", "\u2026 (11)"},                     // a line break must not split the log line
      {"\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8", "\u2026 (8)"},  // not text: bytes, nothing shown
      {std::string("abc\0defgh", 9), "\u2026gh (9)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(maskSecret(c.secret), c.masked) << c.secret;
}

}  // namespace
}  // namespace platform
