#include "platform/text/user_perceived_characters.h"

#include <string>

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(UserPerceivedCharactersTest, CountsWhatTheReaderSees) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t count;
  } cases[] = {
      {"empty", "", 0},
      {"ascii", "report.pdf", 10},
      {"e with combining acute", "e\xCC\x81", 1},
      {"precomposed e acute", "\xC3\xA9", 1},
      {"family emoji sequence", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7",
       1},
      {"flag", "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", 1},
      {"astral letter", "\xF0\x9D\x90\x80", 1},
      {"CR LF", "\r\n", 1},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    EXPECT_EQ(userPerceivedCharacterCount(item.text), item.count);
  }
  // Invalid bytes never stop the count.
  EXPECT_GE(userPerceivedCharacterCount("\xFF\xFE"
                                        "ab"),
            3u);
}

}  // namespace
}  // namespace platform
