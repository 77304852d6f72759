// Feeds arbitrary stored texts to the opener of protected values. Input: one byte giving the length of the key
// material (cut to what is there), the key material, then the stored text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "agent/service/storage_encrypt_decrypt.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  const std::size_t materialLength = std::min<std::size_t>(data[0], size - 1);
  const std::string_view material(reinterpret_cast<const char*>(data + 1), materialLength);
  const std::string_view stored(reinterpret_cast<const char*>(data + 1 + materialLength),
                                size - 1 - materialLength);
  (void)tarsel::StorageEncryptDecrypt::decrypt(stored, material);
  (void)tarsel::StorageEncryptDecrypt::hasProtectedShape(stored);
  return 0;
}
