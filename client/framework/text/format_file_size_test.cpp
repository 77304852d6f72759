#include "client/framework/text/format_file_size.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(FormatFileSizeTest, SizesTakeTheOneUnitTheyAreAbove) {
  struct Case {
    std::int64_t bytes;
    std::string padded;
    std::string plain;
  };
  const std::vector<Case> cases = {
      {0, "0 bytes", "0 bytes"},
      {1, "1 byte", "1 byte"},
      {1'000, "1,000 bytes", "1,000 bytes"},
      {1'001, "1 KB", "1 KB"},
      {1'000'000, "1,000 KB", "1,000 KB"},
      {1'000'001, "1.0 MB", "1 MB"},
      {5'000'000, "5.0 MB", "5 MB"},
      {1'540'000, "1.5 MB", "1.5 MB"},
      {1'000'000'000, "1,000.0 MB", "1,000 MB"},
      {1'000'000'001, "1.00 GB", "1 GB"},
      {2'000'000'000, "2.00 GB", "2 GB"},
      {2'345'678'901'234, "2,345.68 GB", "2,345.68 GB"},
      {-5, "0 bytes", "0 bytes"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatFileSize(c.bytes, true), c.padded) << c.bytes;
    EXPECT_EQ(formatFileSize(c.bytes, false), c.plain) << c.bytes;
  }
}

}  // namespace
}  // namespace orvanta
