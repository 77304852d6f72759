#include "client/backend/proxy/argument_wipe.h"

#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(ArgumentWipeTest, OnlyTheValuesOfTheKeyAreOverwritten) {
  constexpr char kBlock[] =
      "Orvanta\0proxy_password=s3cret\0proxy_password_hint=x\0proxy_password=\0-v\0proxy_password=ab";
  constexpr char kWiped[] =
      "Orvanta\0proxy_password=******\0proxy_password_hint=x\0proxy_password=\0-v\0proxy_password=**";
  std::string block(kBlock, sizeof kBlock - 1);
  const size_t wiped = wipeArgumentValues(block.data(), block.data() + block.size(), "proxy_password");
  EXPECT_EQ(wiped, 2u);
  EXPECT_EQ(block, std::string(kWiped, sizeof kWiped - 1));
}

TEST(ArgumentWipeTest, TheProcessArgumentBlockIsFound) {
  // This test program's own arguments hold no such key: nothing changes, and the block is still readable.
  std::ifstream before("/proc/self/cmdline");
  const std::string text((std::istreambuf_iterator<char>(before)), std::istreambuf_iterator<char>());
  EXPECT_EQ(wipeProcessArgumentValues("orvanta_no_such_key"), 0u);
  std::ifstream after("/proc/self/cmdline");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()), text);
}

}  // namespace
}  // namespace orvanta
