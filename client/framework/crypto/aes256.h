#pragma once

#include <sys/types.h>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace orvanta {

// AES-256 in CBC mode with PKCS#7 padding. A value holds its key (32 bytes) and initialisation vector (16
// bytes), both fixed at creation. Pure and thread-safe: every call sets up its own cipher context.
class AES256 final {
 public:
  static constexpr std::size_t kKeyLength = 32;
  static constexpr std::size_t kIVLength = 16;
  static constexpr std::size_t kBlockLength = 16;

  // Status values of a failed cipher call, kept in the numbering callers of the cipher already know.
  static constexpr int32_t kStatusBufferTooSmall = -4301;
  static constexpr int32_t kStatusAlignmentError = -4303;  // input length is not a multiple of the block
  static constexpr int32_t kStatusDecodeError = -4304;     // padding does not check out
  static constexpr int32_t kStatusUnspecifiedError = -4308;

  struct Error {
    enum class Kind { keyGeneration, cryptoFailed, badKeyLength, badInputVectorLength };
    Kind kind = Kind::cryptoFailed;
    int32_t status = 0;  // only meaningful for keyGeneration and cryptoFailed

    bool operator==(const Error&) const = default;
  };

  using CreateResult = std::variant<AES256, Error>;
  using BytesResult = std::variant<std::vector<uint8_t>, Error>;

  // The key length is checked first, then the vector length.
  static CreateResult make(std::vector<uint8_t> key, std::vector<uint8_t> iv);

  // Deciphers `input`; a length that is not a whole number of blocks or bad padding is `cryptoFailed`.
  BytesResult decrypt(const std::vector<uint8_t>& input) const;
  // Enciphers `input` with padding. The client never needs it; tests and tools make secured answers with it.
  BytesResult encrypt(const std::vector<uint8_t>& input) const;

  // `count` bytes from the kernel's cryptographic generator (getrandom); 0 gives none. Nothing when the
  // kernel call fails: a caller never gets predictable bytes in place of random ones.
  static std::optional<std::vector<uint8_t>> randomBytes(std::size_t count);
  // The same through `fill`, which is called like getrandom(2) (tests make it fail).
  using RandomFill = ssize_t (*)(void* buffer, std::size_t length, unsigned int flags);
  static std::optional<std::vector<uint8_t>> randomBytes(std::size_t count, RandomFill fill);

  const std::vector<uint8_t>& key() const { return key_; }
  const std::vector<uint8_t>& iv() const { return iv_; }

 private:
  AES256(std::vector<uint8_t> key, std::vector<uint8_t> iv) : key_(std::move(key)), iv_(std::move(iv)) {}

  BytesResult crypt(bool encrypt, const std::vector<uint8_t>& input) const;

  std::vector<uint8_t> key_;
  std::vector<uint8_t> iv_;
};

}  // namespace orvanta
