#include "client/media/signalling_redaction.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(SignallingRedactionTest, CredentialsAreRemovedAndTheRestIsKept) {
  struct Case {
    std::string in;
    std::string out;
  };
  const std::vector<Case> cases = {
      {R"({"type":"offer","offer":1})", R"({"offer":1,"type":"offer"})"},
      {R"({"token":"abc","nested":{"Password":"p","list":[{"credential":"c","username":"u"}]}})",
       R"({"nested":{"Password":"<redacted>","list":[{"credential":"<redacted>","username":"<redacted>"}]},"token":"<redacted>"})"},
      {R"({"sdp":"v=0\r\na=ice-ufrag:F7gI\r\na=ice-pwd:x9cml\r\nm=video 9"})",
       R"({"sdp":"v=0\r\na=ice-ufrag:<redacted>\r\na=ice-pwd:<redacted>\r\nm=video 9"})"},
      {R"({"jsep":{"type":"answer","sdp":"a=ice-pwd:secret"}})",
       R"({"jsep":{"sdp":"a=ice-pwd:<redacted>","type":"answer"}})"},
      {"[1,2]", "[1,2]"},
      {"not json with token=abc", "<signalling text that is not JSON, 23 bytes>"},
      {"", "<signalling text that is not JSON, 0 bytes>"},
      {std::string(200, '[') + std::string(200, ']'), "<signalling text that is not JSON, 400 bytes>"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(redactSignalling(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace orvanta
