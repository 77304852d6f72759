#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Authenticated sealing (AES-256-GCM), key derivation (HKDF-SHA-256), SHA-512 and a constant-time comparison.
// Pure and safe from any thread: every call sets up its own context.
namespace orvanta::sealed_box {

inline constexpr std::size_t kKeyLength = 32;
inline constexpr std::size_t kNonceLength = 12;
inline constexpr std::size_t kTagLength = 16;

// RFC 5869 with SHA-256; none when the library refuses (it does not for sane lengths).
std::optional<std::vector<uint8_t>> hkdfSha256(std::string_view keyMaterial,
                                               const std::vector<uint8_t>& salt,
                                               std::string_view info,
                                               std::size_t length);

// nonce + ciphertext + tag under a fresh random nonce, no additional data; none when the key is not 32 bytes
// or the cipher fails.
std::optional<std::vector<uint8_t>> seal(const std::vector<uint8_t>& key, std::string_view clear);

// The clear bytes of nonce + ciphertext + tag; none when the box is shorter than nonce and tag or does not
// authenticate under `key`.
std::optional<std::vector<uint8_t>> open(const std::vector<uint8_t>& key, const std::vector<uint8_t>& box);

std::vector<uint8_t> sha512(std::string_view bytes);

// Equal length and bytes, in time that does not depend on where they differ.
bool constantTimeEqual(std::string_view a, std::string_view b);

}  // namespace orvanta::sealed_box
