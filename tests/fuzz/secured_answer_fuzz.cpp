// Secured answers of the back end: Base64 of AES-256-CBC cipher text under the request's vector. The input is
// the 16-byte vector followed by the answer body.
#include <algorithm>

#include "client/framework/crypto/request_signature.h"
#include "tests/fuzz/fuzz_support.h"

using namespace orvanta;

namespace {

// Not a real key: any two pieces of 32 hex digits do.
constexpr const char* kFirstPiece = "000102030405060708090a0b0c0d0e0f";
constexpr const char* kSecondPiece = "f0e0d0c0b0a090807060504030201000";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static RequestSigner signer(
      [] {
        return ClientConfiguration::KeyPieces{kFirstPiece, kSecondPiece};
      },
      [] { return std::chrono::system_clock::time_point{}; });
  RequestIV iv{};
  const size_t ivLength = std::min(size, iv.size());
  std::copy(data, data + ivLength, iv.begin());
  std::vector<uint8_t> body(data + ivLength, data + size);
  auto clear = signer.decode(body, iv);
  (void)clear;
  return 0;
}
