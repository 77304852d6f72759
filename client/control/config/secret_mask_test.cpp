#include "client/control/config/secret_mask.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(SecretMaskTest, ShowsTheLastTwoCharactersAndTheLengthOfLongerValues) {
  struct Case {
    std::string secret;
    std::string mask;
  };
  const Case cases[] = {
      {"73910642", "\u202642 (8)"},
      {"123456", "\u202656 (6)"},
      {"12345", "\u202645 (5)"},
      {"1234", "\u2026 (4)"},
      {"ab", "\u2026 (2)"},
      {"", "\u2026 (0)"},
      // Characters, not bytes: the mask never cuts one in half.
      {"pässwörd€", "\u2026d\u20ac (9)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(maskSecret(c.secret), c.mask) << c.secret;
}

}  // namespace
}  // namespace orvanta
