#include "agent/service/storage_encrypt_decrypt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/base64.h"
#include "client/framework/crypto/crypto_helpers.h"

namespace tarsel {
namespace {

using OpenError = StorageEncryptDecrypt::OpenError;
using Clear = std::optional<std::string>;

TEST(StorageEncryptDecryptTest, TheEmptyTextIs60CharactersThatOpenToItself) {
  auto sealed = StorageEncryptDecrypt::encrypt("", "U-1");
  ASSERT_TRUE(sealed);
  EXPECT_EQ(sealed->size(), 60u);
  EXPECT_EQ(orvanta::base64Decode(*sealed)->size(), 44u);
  EXPECT_EQ(std::get<Clear>(StorageEncryptDecrypt::decrypt(*sealed, "U-1")), "");
  EXPECT_TRUE(StorageEncryptDecrypt::hasProtectedShape(*sealed));
}

TEST(StorageEncryptDecryptTest, RoundTripsAndFreshSaltEachTime) {
  for (const std::string& clear : std::vector<std::string>{"a", "pässwörd ✓", std::string(1000, 'x')}) {
    SCOPED_TRACE(clear.substr(0, 16));
    auto first = StorageEncryptDecrypt::encrypt(clear, "");
    auto second = StorageEncryptDecrypt::encrypt(clear, "");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(orvanta::base64Decode(*first)->size(), 44u + clear.size());
    EXPECT_EQ(std::get<Clear>(StorageEncryptDecrypt::decrypt(*first, "")), clear);
    EXPECT_EQ(std::get<Clear>(StorageEncryptDecrypt::decrypt(*second, "")), clear);
  }
  auto one = StorageEncryptDecrypt::encrypt("one", "k");
  auto two = StorageEncryptDecrypt::encrypt("two", "k");
  EXPECT_EQ(std::get<Clear>(StorageEncryptDecrypt::decrypt(*one, "k")), "one");
  EXPECT_EQ(std::get<Clear>(StorageEncryptDecrypt::decrypt(*two, "k")), "two");
}

TEST(StorageEncryptDecryptTest, OtherKeyMaterialOrADamagedTextFailsToAuthenticate) {
  auto sealed = StorageEncryptDecrypt::encrypt("secret", "U-1");
  ASSERT_TRUE(sealed);
  for (const char* material : {"U-2", "", "u-1", "U-1 "}) {
    SCOPED_TRACE(material);
    auto opened = StorageEncryptDecrypt::decrypt(*sealed, material);
    ASSERT_TRUE(std::holds_alternative<OpenError>(opened));
    EXPECT_EQ(std::get<OpenError>(opened), OpenError::authenticationFailed);
  }
  auto bytes = *orvanta::base64Decode(*sealed);
  for (std::size_t at : {std::size_t{0}, std::size_t{20}, bytes.size() - 1}) {
    auto damaged = bytes;
    damaged[at] ^= 0x01;
    EXPECT_EQ(std::get<OpenError>(StorageEncryptDecrypt::decrypt(orvanta::base64Encode(damaged), "U-1")),
              OpenError::authenticationFailed)
        << "byte " << at;
  }
}

TEST(StorageEncryptDecryptTest, ShortOrMalformedBlobsDoNotOpen) {
  struct Case {
    std::size_t bytes;
    bool none;  // otherwise an incorrect-size error
  };
  for (Case c : std::vector<Case>{{0, true}, {1, true}, {16, true}, {17, false}, {30, false}, {43, false}}) {
    SCOPED_TRACE(c.bytes);
    const std::string text = orvanta::base64Encode(std::vector<uint8_t>(c.bytes, 0x41));
    auto opened = StorageEncryptDecrypt::decrypt(text, "");
    if (c.none) {
      EXPECT_EQ(std::get<Clear>(opened), std::nullopt);
    } else {
      EXPECT_EQ(std::get<OpenError>(opened), OpenError::incorrectParameterSize);
    }
    EXPECT_FALSE(StorageEncryptDecrypt::hasProtectedShape(text));
  }
  for (const char* text : {"not base64!", "QUJD\n", "QUJ"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(std::get<Clear>(StorageEncryptDecrypt::decrypt(text, "")), std::nullopt);
    EXPECT_FALSE(StorageEncryptDecrypt::hasProtectedShape(text));
  }
}

TEST(StorageEncryptDecryptTest, ClearBytesThatAreNotUtf8GiveNone) {
  // Seal bytes that are no UTF-8 the same way and check that they are refused on opening.
  auto sealed = StorageEncryptDecrypt::encrypt(std::string("\xff\xfe", 2), "k");
  ASSERT_TRUE(sealed);
  EXPECT_EQ(std::get<Clear>(StorageEncryptDecrypt::decrypt(*sealed, "k")), std::nullopt);
}

TEST(StorageEncryptDecryptTest, KeyDerivationIsHkdfSha256WithEmptyInfo) {
  // Computed independently (Python's hmac) from the RFC 5869 construction.
  auto key = StorageEncryptDecrypt::deriveKey("material", std::vector<uint8_t>(16, 0x00));
  ASSERT_TRUE(key);
  EXPECT_EQ(orvanta::hexString(*key), "d274f12066413f283e8deaf3681e4687bdd79f45cadd007b6332a22ae1507933");
  EXPECT_NE(*StorageEncryptDecrypt::deriveKey("material", std::vector<uint8_t>(16, 0x01)), *key);
}

}  // namespace
}  // namespace tarsel
