#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarsel {

// Protects a stored value at rest: Base64 of salt (16 random bytes) + AES-256-GCM nonce (12) + ciphertext +
// tag (16), the key derived with HKDF-SHA-256 from a key-material text and the salt (no info, 32 bytes).
// A protected empty text is 44 bytes, 60 characters. Stateless; safe from any thread.
class StorageEncryptDecrypt final {
 public:
  static constexpr std::size_t kSaltLength = 16;
  // Salt + nonce + tag: the bytes of a protected empty text.
  static constexpr std::size_t kSmallestProtectedLength = 44;

  enum class OpenError {
    // Fewer than nonce and tag after the salt.
    incorrectParameterSize,
    // The box does not authenticate under the key (other key material, damaged text).
    authenticationFailed,
  };
  // The clear text; none for text that is no Base64, 16 bytes or fewer, or clear bytes that are no UTF-8.
  using OpenResult = std::variant<std::optional<std::string>, OpenError>;

  static std::vector<uint8_t> makeSalt();
  static std::optional<std::vector<uint8_t>> deriveKey(std::string_view keyMaterial,
                                                       const std::vector<uint8_t>& salt);

  // None when sealing failed.
  static std::optional<std::string> encrypt(std::string_view clear, std::string_view keyMaterial);
  static OpenResult decrypt(std::string_view protectedText, std::string_view keyMaterial);

  // Whether `text` looks like something `encrypt` made: Base64 of 44 bytes or more. A clear password never
  // gets mistaken for one only by accident of shape, so such a value that does not open is treated as lost.
  static bool hasProtectedShape(std::string_view text);
};

}  // namespace tarsel
