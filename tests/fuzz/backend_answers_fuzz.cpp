// Feeds arbitrary answers of the back end to the decoders of the request core: the discovery answer (secured or
// plain), the start-stream answer, the error body and the status it maps to. Input: the first byte picks the
// HTTP status from a small table, the rest is the body.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "client/backend/backend_call_status.h"
#include "client/backend/backend_responses.h"
#include "client/framework/crypto/request_signature.h"

namespace {

constexpr int kStatuses[] = {200, 201, 400, 401, 403, 404, 409, 500, 502};

orvanta::RequestSigner& signer() {
  static orvanta::RequestSigner signer(
      [] {
        return orvanta::ClientConfiguration::KeyPieces{"00112233445566778899aabbccddeeff",
                                                       "0f1e2d3c4b5a69788796a5b4c3d2e1f0"};
      },
      [] { return std::chrono::system_clock::time_point(std::chrono::hours(480000)); });
  return signer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  const int status = kStatuses[data[0] % (sizeof kStatuses / sizeof kStatuses[0])];
  const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
  const orvanta::RequestIV iv{};
  const orvanta::ResponseContext context{iv, &signer()};

  (void)orvanta::InitiateSupportResponse::fromBody(body, context);
  (void)orvanta::SupportDataResponse::fromBody(body, context);
  (void)orvanta::decodeSecuredBody(body, context);
  auto errorBody = orvanta::errorBodyDictionary(body);
  const auto mapped = orvanta::statusFromCallResult(orvanta::TransportError::serverError(status), errorBody);
  (void)mapped.description();
  return 0;
}
