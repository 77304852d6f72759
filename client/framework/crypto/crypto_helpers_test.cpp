#include "client/framework/crypto/crypto_helpers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include "client/framework/crypto/aes256.h"
#include "client/framework/text/string_slice.h"

namespace orvanta {
namespace {

std::string joined(const std::vector<std::string>& pieces) {
  std::string text;
  for (const auto& piece : pieces)
    text += piece;
  return text;
}

TEST(CryptoHelpersTest, HexEncodingIsLowerCaseTwoDigitsPerByte) {
  auto pieces = hexEncodedBytes({0x00, 0x0f, 0xab, 0xff});
  EXPECT_EQ(pieces, (std::vector<std::string>{"00", "0f", "ab", "ff"}));
  EXPECT_EQ(joined(pieces), "000fabff");
  EXPECT_EQ(hexString({0x00, 0x0f, 0xab, 0xff}), "000fabff");
  EXPECT_TRUE(hexEncodedBytes({}).empty());
}

TEST(CryptoHelpersTest, BytesFromHexStopsAtFirstBadPiece) {
  struct Case {
    const char* text;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"0fA1", {0x0f, 0xa1}},
      {"abc", {0xab, 0x0c}},  // a lone last digit is a piece of its own
      {"12zz34", {0x12}},
      {"", {}},
      {"g1", {}},
      {"1g", {}},  // a piece must parse whole
      {"ABCDEF", {0xab, 0xcd, 0xef}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(bytesFromHex(c.text), c.bytes) << '"' << c.text << '"';
}

TEST(CryptoHelpersTest, CombineHexKeyPartsIsExclusiveOrKeepingTheLongerTail) {
  EXPECT_EQ(combineHexKeyParts("f0", "3c"), "cc");
  EXPECT_EQ(combineHexKeyParts("f0aa", "3c"), "ccaa");
  EXPECT_EQ(combineHexKeyParts("3c", "f0aa"), "ccaa");
  EXPECT_EQ(combineHexKeyParts("0123456789abcdef", "0123456789abcdef"), "0000000000000000");
  EXPECT_EQ(combineHexKeyParts("", ""), "");
  auto key = combineHexKeyParts("0f1e2d3c4b5a69788796a5b4c3d2e1f0", "1234567890abcdef1234567890abcdef");
  EXPECT_EQ(key, "1d2a7b44dbf1a49795a2f3cc53792c1f");
  EXPECT_EQ(key.size(), 32u);
}

TEST(CryptoHelpersTest, HmacSha512MatchesRfc4231) {
  struct Case {
    std::string key;
    std::string data;
    const char* digest;
  };
  const Case cases[] = {
      {std::string(20, '\x0b'), "Hi There",
       "87aa7cdea5ef619d4ff0b4241a1d6cb02379f4e2ce4ec2787ad0b30545e17cdedaa833b7d6b8a702038b274eaea3f4e4be9d9"
       "14eeb61"
       "f1702e696c203a126854"},
      {"Jefe", "what do ya want for nothing?",
       "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea2505549758bf75c05a994a6d034f65f8f0e6fdcaeab"
       "1a34d4a"
       "6b4b636e070a38bce737"},
      {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "80b24263c7c1a3ebb71493c1dd7be8b49b46d1f41b4aeec1121b013783f8f3526b56d037e05f2598bd0fd2215d6a1e5295e64"
       "f73f63f"
       "0aec8b915a985d786598"},
      {std::string(131, '\xaa'),
       "This is a test using a larger than block-size key and a larger than block-size data. The key needs "
       "to be "
       "hashed before being used by the HMAC algorithm.",
       "e37b6a775dc87dbaa4dfa9f96e5e3ffddebd71f8867289865df5a32d20cdc944b6022cac3c4982b10d5eeb55c3e4de1513467"
       "6fb6de0"
       "446065c97440fa8c6a58"},
      // Key and message are digested over all of their UTF-8 bytes.
      {"cl\xc3\xa9",
       "Gr\xc3\xbc\xc3\x9f"
       "e, \xe4\xb8\x96\xe7\x95\x8c",
       "1a61503503eb08177d72140d555c0214de695c149bfcba34063fd04dbbaeef281c6a94eba33697fb5cbd9f7e85f851595d543"
       "392ecf8"
       "6839f334ab00519ee2c1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(hmacSHA512Hex(c.key, c.data), c.digest) << c.data;
  EXPECT_EQ(hmacSHA512Hex("", "").size(), 128u);
}

TEST(AES256Test, RejectsKeyBeforeVectorLength) {
  auto shortBoth = AES256::make(std::vector<uint8_t>(31), std::vector<uint8_t>(15));
  ASSERT_TRUE(std::holds_alternative<AES256::Error>(shortBoth));
  EXPECT_EQ(std::get<AES256::Error>(shortBoth).kind, AES256::Error::Kind::badKeyLength);

  auto shortVector = AES256::make(std::vector<uint8_t>(32), std::vector<uint8_t>(15));
  ASSERT_TRUE(std::holds_alternative<AES256::Error>(shortVector));
  EXPECT_EQ(std::get<AES256::Error>(shortVector).kind, AES256::Error::Kind::badInputVectorLength);

  EXPECT_TRUE(
      std::holds_alternative<AES256>(AES256::make(std::vector<uint8_t>(32), std::vector<uint8_t>(16))));
}

class AES256KnownAnswerTest : public ::testing::Test {
 protected:
  // Made independently: openssl enc -aes-256-cbc with this key and vector over {"ok":true}.
  const std::string keyText_ = "0123456789abcdef0123456789abcdef";
  const std::vector<uint8_t> iv_ = bytesFromHex("000102030405060708090a0b0c0d0e0f");
  const std::vector<uint8_t> cipherText_ = bytesFromHex("5e5f7b0ad96a17f3090dc55712c7507c");

  AES256 cipher() const {
    return std::get<AES256>(AES256::make(std::vector<uint8_t>(keyText_.begin(), keyText_.end()), iv_));
  }
};

TEST_F(AES256KnownAnswerTest, DecryptReturnsClearBytesWithoutPadding) {
  auto clear = cipher().decrypt(cipherText_);
  ASSERT_TRUE(std::holds_alternative<std::vector<uint8_t>>(clear));
  auto bytes = std::get<std::vector<uint8_t>>(clear);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), R"({"ok":true})");

  const std::string text = R"({"ok":true})";
  auto encrypted = cipher().encrypt(std::vector<uint8_t>(text.begin(), text.end()));
  EXPECT_EQ(std::get<std::vector<uint8_t>>(encrypted), cipherText_);
}

TEST_F(AES256KnownAnswerTest, DecryptFailuresCarryTheirStatus) {
  struct Case {
    const char* name;
    std::vector<uint8_t> input;
    int32_t status;
  };
  auto badPadding = cipherText_;
  badPadding.back() ^= 0x01;
  std::vector<uint8_t> fifteen(cipherText_.begin(), cipherText_.end() - 1);
  const Case cases[] = {
      {"15 bytes", fifteen, AES256::kStatusAlignmentError},
      {"bad padding", badPadding, AES256::kStatusDecodeError},
      {"no input", {}, AES256::kStatusDecodeError},
  };
  for (const auto& c : cases) {
    auto result = cipher().decrypt(c.input);
    ASSERT_TRUE(std::holds_alternative<AES256::Error>(result)) << c.name;
    EXPECT_EQ(std::get<AES256::Error>(result), (AES256::Error{AES256::Error::Kind::cryptoFailed, c.status}))
        << c.name;
  }
}

TEST(AES256Test, RandomBytesHaveTheAskedLengthAndDiffer) {
  EXPECT_EQ(AES256::randomBytes(0), std::vector<uint8_t>{});
  auto first = AES256::randomBytes(16);
  auto second = AES256::randomBytes(16);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->size(), 16u);
  EXPECT_NE(first, second);
}

// The kernel call as it may answer: in pieces, interrupted by a signal, or refused outright (ENOSYS under a
// sandbox that forbids it, EFAULT, EINVAL). A refusal must never come back as predictable bytes.
TEST(AES256Test, RandomBytesReportWhenTheKernelGivesNone) {
  static int calls = 0;
  auto pieces = [](void* buffer, std::size_t length, unsigned int) -> ssize_t {
    ++calls;
    std::memset(buffer, 0x5a, std::min<std::size_t>(length, 3));
    return static_cast<ssize_t>(std::min<std::size_t>(length, 3));
  };
  auto interruptedOnce = [](void* buffer, std::size_t length, unsigned int) -> ssize_t {
    if (calls++ == 0) {
      errno = EINTR;
      return -1;
    }
    std::memset(buffer, 0x5a, length);
    return static_cast<ssize_t>(length);
  };
  auto refused = [](void*, std::size_t, unsigned int) -> ssize_t {
    errno = ENOSYS;
    return -1;
  };
  auto refusedAfterAPiece = [](void* buffer, std::size_t length, unsigned int) -> ssize_t {
    if (calls++ > 0) {
      errno = EFAULT;
      return -1;
    }
    std::memset(buffer, 0x5a, 4);
    return length < 4 ? static_cast<ssize_t>(length) : 4;
  };
  auto nothing = [](void*, std::size_t, unsigned int) -> ssize_t { return 0; };

  calls = 0;
  EXPECT_EQ(AES256::randomBytes(16, pieces), std::vector<uint8_t>(16, 0x5a));
  EXPECT_EQ(calls, 6);
  calls = 0;
  EXPECT_EQ(AES256::randomBytes(16, interruptedOnce), std::vector<uint8_t>(16, 0x5a));
  EXPECT_EQ(AES256::randomBytes(16, refused), std::nullopt);
  calls = 0;
  EXPECT_EQ(AES256::randomBytes(16, refusedAfterAPiece), std::nullopt);
  EXPECT_EQ(AES256::randomBytes(16, nothing), std::nullopt);
}

TEST(StringSliceTest, TextBetweenMarkers) {
  const std::string version = "Version 14.2.1 (Build 23C64)";
  EXPECT_EQ(slice(version, "(Build ", ")"), "23C64");
  EXPECT_EQ(slice(version, "(Release ", ")"), std::nullopt);
  EXPECT_EQ(slice("Version 14.2.1 (Build 23C64", "(Build ", ")"), std::nullopt);
  EXPECT_EQ(slice("ab()cd", "(", ")"), "");
  // The end marker is searched after the start marker only.
  EXPECT_EQ(slice(")x(y)", "(", ")"), "y");
  EXPECT_EQ(slice("/Volumes/My Disk/Orvanta.app", "/Volumes/", "/"), "My Disk");
}

}  // namespace
}  // namespace orvanta
