#include "client/commandagent/output_file_reader.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "client/commandagent/command_files.h"

namespace orvanta {
namespace {

class OutputFileReaderTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    folder_ = *command_files::makePrivateFolder("orvanta-test-", error);
    file_ = folder_ / "stdout.txt";
  }
  void TearDown() override { command_files::removeFolder(folder_); }

  void append(const std::string& text) { std::ofstream(file_, std::ios::app | std::ios::binary) << text; }

  std::filesystem::path folder_;
  std::filesystem::path file_;
};

TEST_F(OutputFileReaderTest, KeepsTheWholeTextAcrossPollsAndMissingFilesReadEmpty) {
  OutputFileReader reader(file_);
  reader.poll();
  EXPECT_EQ(reader.text(), "");
  append("one\n");
  reader.poll();
  EXPECT_EQ(reader.text(), "one\n");
  append("two\n");
  reader.poll();
  reader.poll();
  EXPECT_EQ(reader.text(), "one\ntwo\n");
  EXPECT_EQ(reader.totalBytes(), 8u);
}

TEST_F(OutputFileReaderTest, KeepsTheFirstAndLastPartsWithAMarkerBetween) {
  OutputFileReader reader(file_, 4);
  struct Step {
    std::string appended;
    std::string expected;
  };
  const std::vector<Step> steps{
      {"abc", "abc"},
      {"defg", "abcdefg"},
      {"h", "abcdefgh"},
      {"ijklmn", "abcd\n[... 6 bytes of output left out ...]\nklmn"},
      {"op", "abcd\n[... 8 bytes of output left out ...]\nmnop"},
      {"q", "abcd\n[... 9 bytes of output left out ...]\nnopq"},
      {"0123456789", "abcd\n[... 19 bytes of output left out ...]\n6789"},
  };
  for (const auto& step : steps) {
    append(step.appended);
    reader.poll();
    EXPECT_EQ(reader.text(), step.expected) << "after " << step.appended;
  }
  EXPECT_EQ(reader.totalBytes(), 27u);
}

TEST_F(OutputFileReaderTest, AReplacedOrShortenedFileStartsOver) {
  OutputFileReader reader(file_);
  append("old output\n");
  reader.poll();
  std::filesystem::remove(file_);
  append("new\n");
  reader.poll();
  EXPECT_EQ(reader.text(), "new\n");
  std::ofstream(file_, std::ios::trunc) << "x";
  reader.poll();
  EXPECT_EQ(reader.text(), "x");
}

TEST_F(OutputFileReaderTest, NeverReadsThroughALink) {
  std::ofstream(folder_ / "secret") << "secret";
  std::filesystem::create_symlink(folder_ / "secret", file_);
  OutputFileReader reader(file_);
  reader.poll();
  EXPECT_EQ(reader.text(), "");
}

TEST(ValidUTF8Test, InvalidSequencesBecomeReplacementCharacters) {
  struct Case {
    std::string bytes, expected;
  };
  const std::string r = "\xEF\xBF\xBD";
  for (const auto& c : std::vector<Case>{{"plain", "plain"},
                                         {"gr\xC3\xBC\xC3\x9F", "gr\xC3\xBC\xC3\x9F"},
                                         {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
                                         {"a\xFF"
                                          "b",
                                          "a" + r + "b"},
                                         {"\xC3", r},
                                         {"\xE2\x82", r + r},
                                         {"\xED\xA0\x80", r + r + r},  // a surrogate
                                         {"\xC0\xAF", r + r},          // an overlong slash
                                         {std::string("a\0b", 3), std::string("a\0b", 3)}}) {
    EXPECT_EQ(validUTF8(c.bytes), c.expected);
  }
}

}  // namespace
}  // namespace orvanta
