#pragma once

#include <string_view>

namespace platform::update {

// Whether `signatureBase64` is a valid Ed25519 signature of `data` under `publicKeyBase64` (the 32-byte raw
// public key, Base64). Anything malformed is simply not valid.
bool verifyArchiveSignature(std::string_view data,
                            std::string_view signatureBase64,
                            std::string_view publicKeyBase64);

// Whether the text is the Base64 of a 32-byte key.
bool isValidPublicKey(std::string_view publicKeyBase64);

}  // namespace platform::update
