#include "client/framework/crypto/xor_bytes.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(XorBytesTest, CombinesOverTheShorterAndKeepsTheRestOfTheLonger) {
  EXPECT_EQ(xorBytes({}, {}), std::vector<uint8_t>{});
  EXPECT_EQ(xorBytes({0xf0, 0x0f}, {0xff}), (std::vector<uint8_t>{0x0f, 0x0f}));
  EXPECT_EQ(xorBytes({0x01}, {0x03, 0xaa, 0xbb}), (std::vector<uint8_t>{0x02, 0xaa, 0xbb}));
}

}  // namespace
}  // namespace orvanta
