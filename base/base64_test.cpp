#include "base/base64.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(Base64Test, EncodesAndDecodesPaddedText) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"t", "dA=="},
      {"tr", "dHI="},
      {"true", "dHJ1ZQ=="},
      {"0.0.1", "MC4wLjE="},
      {std::string("\xfb\xff\xbf", 3), "+/+/"},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(base64Encode(std::string_view(bytes)), text);
    auto decoded = base64Decode(text);
    ASSERT_TRUE(decoded) << text;
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), bytes);
  }
}

TEST(Base64Test, RejectsAnythingButStrictBase64) {
  for (const char* text :
       {"dHJ1ZQ", "dHJ1ZQ=", "dHJ1Z Q==", "dHJ1ZQ==\n", "dH=1ZQ==", "dA=A", "dB==", "dHJ=", "@@@@", "===="}) {
    EXPECT_FALSE(base64Decode(text)) << text;
  }
}

}  // namespace
}  // namespace orvanta
