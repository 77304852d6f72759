#include "client/framework/crypto/aes256.h"

#include <sys/random.h>

#include <cerrno>
#include <memory>
#include <utility>

#include <openssl/evp.h>

namespace orvanta {

namespace {

struct CipherContextDeleter {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

AES256::Error cryptoFailed(int32_t status) {
  return AES256::Error{AES256::Error::Kind::cryptoFailed, status};
}

}  // namespace

AES256::CreateResult AES256::make(std::vector<uint8_t> key, std::vector<uint8_t> iv) {
  if (key.size() != kKeyLength)
    return Error{Error::Kind::badKeyLength, 0};
  if (iv.size() != kIVLength)
    return Error{Error::Kind::badInputVectorLength, 0};
  return AES256(std::move(key), std::move(iv));
}

AES256::BytesResult AES256::decrypt(const std::vector<uint8_t>& input) const {
  return crypt(false, input);
}

AES256::BytesResult AES256::encrypt(const std::vector<uint8_t>& input) const {
  return crypt(true, input);
}

AES256::BytesResult AES256::crypt(bool encrypt, const std::vector<uint8_t>& input) const {
  if (!encrypt && input.size() % kBlockLength != 0)
    return cryptoFailed(kStatusAlignmentError);
  if (input.size() > static_cast<std::size_t>(INT32_MAX) - kBlockLength)
    return cryptoFailed(kStatusBufferTooSmall);

  CipherContext context(EVP_CIPHER_CTX_new());
  if (!context)
    return cryptoFailed(kStatusUnspecifiedError);
  if (EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key_.data(), iv_.data(),
                        encrypt ? 1 : 0) != 1)
    return cryptoFailed(kStatusUnspecifiedError);
  EVP_CIPHER_CTX_set_padding(context.get(), 1);

  // One block more than the input holds the padding block of an encryption.
  std::vector<uint8_t> output(input.size() + kBlockLength, 0);
  int written = 0;
  if (!input.empty() && EVP_CipherUpdate(context.get(), output.data(), &written, input.data(),
                                         static_cast<int>(input.size())) != 1) {
    return cryptoFailed(kStatusUnspecifiedError);
  }
  int finalWritten = 0;
  if (EVP_CipherFinal_ex(context.get(), output.data() + written, &finalWritten) != 1)
    return cryptoFailed(encrypt ? kStatusUnspecifiedError : kStatusDecodeError);
  output.resize(static_cast<std::size_t>(written) + static_cast<std::size_t>(finalWritten));
  return output;
}

std::optional<std::vector<uint8_t>> AES256::randomBytes(std::size_t count) {
  return randomBytes(count, [](void* buffer, std::size_t length, unsigned int flags) {
    return ::getrandom(buffer, length, flags);
  });
}

std::optional<std::vector<uint8_t>> AES256::randomBytes(std::size_t count, RandomFill fill) {
  std::vector<uint8_t> bytes(count, 0);
  std::size_t filled = 0;
  // Large requests come back in pieces, and a signal may interrupt one; any other answer is a failure.
  while (filled < count) {
    ssize_t got = fill(bytes.data() + filled, count - filled, 0);
    if (got > 0)
      filled += static_cast<std::size_t>(got);
    else if (got < 0 && errno == EINTR)
      continue;
    else
      return std::nullopt;
  }
  return bytes;
}

}  // namespace orvanta
