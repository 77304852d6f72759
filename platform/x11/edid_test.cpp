#include "platform/x11/edid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace platform {
namespace {

// A 128-byte base block for manufacturer "DEL", product 0x41a2, serial 0x12345678, with a name and a serial
// descriptor, its checksum fixed up.
std::vector<uint8_t> sampleEdid() {
  std::vector<uint8_t> block(128, 0);
  const uint8_t header[] = {0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00};
  std::memcpy(block.data(), header, sizeof header);
  uint16_t packed = static_cast<uint16_t>((('D' - 'A' + 1) << 10) | (('E' - 'A' + 1) << 5) | ('L' - 'A' + 1));
  block[8] = static_cast<uint8_t>(packed >> 8);
  block[9] = static_cast<uint8_t>(packed & 0xff);
  block[10] = 0xa2;
  block[11] = 0x41;
  block[12] = 0x78;
  block[13] = 0x56;
  block[14] = 0x34;
  block[15] = 0x12;
  auto descriptor = [&](size_t offset, uint8_t tag, const char* text) {
    block[offset + 3] = tag;
    size_t i = 0;
    for (; text[i] != 0; ++i)
      block[offset + 5 + i] = static_cast<uint8_t>(text[i]);
    block[offset + 5 + i] = 0x0a;
    for (size_t j = i + 1; j < 13; ++j)
      block[offset + 5 + j] = ' ';
  };
  block[54] = 0x01;  // a detailed timing descriptor, not a text one
  descriptor(72, 0xfc, "DELL U2720Q");
  descriptor(90, 0xff, "ABC123");
  uint8_t sum = 0;
  for (size_t i = 0; i < 127; ++i)
    sum = static_cast<uint8_t>(sum + block[i]);
  block[127] = static_cast<uint8_t>(0x100 - sum);
  return block;
}

TEST(EdidTest, ReadsManufacturerProductSerialAndDescriptors) {
  auto identity = parseEdid(sampleEdid());
  ASSERT_TRUE(identity.has_value());
  EXPECT_EQ(identity->manufacturer, "DEL");
  EXPECT_EQ(identity->productCode, 0x41a2);
  EXPECT_EQ(identity->serialNumber, 0x12345678u);
  EXPECT_EQ(identity->monitorName, "DELL U2720Q");
  EXPECT_EQ(identity->serialText, "ABC123");
  EXPECT_EQ(identity->key(), "DEL-41a2-12345678-ABC123");
}

TEST(EdidTest, RejectsDamagedBlocks) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  auto shortBlock = sampleEdid();
  shortBlock.resize(127);
  auto badHeader = sampleEdid();
  badHeader[1] = 0x00;
  auto badChecksum = sampleEdid();
  badChecksum[20] ^= 0x01;
  std::vector<Case> cases = {
      {"empty", {}}, {"short", shortBlock}, {"header", badHeader}, {"checksum", badChecksum}};
  for (const auto& c : cases)
    EXPECT_FALSE(parseEdid(c.bytes).has_value()) << c.name;
}

TEST(EdidTest, DropsUnprintableDescriptorBytes) {
  auto block = sampleEdid();
  block[72 + 5] = 0x07;  // a control byte inside the monitor name
  uint8_t sum = 0;
  for (size_t i = 0; i < 127; ++i)
    sum = static_cast<uint8_t>(sum + block[i]);
  block[127] = static_cast<uint8_t>(0x100 - sum);
  auto identity = parseEdid(block);
  ASSERT_TRUE(identity.has_value());
  EXPECT_EQ(identity->monitorName, "ELL U2720Q");
}

}  // namespace
}  // namespace platform
