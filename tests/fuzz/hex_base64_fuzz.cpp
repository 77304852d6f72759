// Hex and Base64 texts as they come from configuration files, stored values and answers.
#include "base/base64.h"
#include "client/framework/crypto/crypto_helpers.h"
#include "tests/fuzz/fuzz_support.h"

using namespace orvanta;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto input = fuzz::text(data, size);

  // Strict Base64: what decodes is exactly the encoding of what it decodes to.
  if (auto bytes = base64Decode(input))
    fuzz::check(base64Encode(*bytes) == input, "strict Base64 encodes back to the same text");

  // Hex: never fails, stops at the first piece that is not hex.
  auto bytes = bytesFromHex(input);
  fuzz::check(bytes.size() <= input.size() / 2 + 1, "hex gives at most one byte per two digits");
  auto hex = hexString(bytes);
  fuzz::check(hexEncodedBytes(bytes).size() == bytes.size(), "one hex text per byte");
  fuzz::check(bytesFromHex(hex) == bytes, "hex text reads back to the same bytes");

  const auto half = input.size() / 2;
  auto combined = combineHexKeyParts(input.substr(0, half), input.substr(half));
  fuzz::check(combined.size() % 2 == 0, "combined key parts are whole bytes");
  return 0;
}
