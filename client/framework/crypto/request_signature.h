#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/framework/storage/client_configuration.h"

namespace orvanta {

class UserDefaults;

// The 16-byte initialisation vector a signed request carries at the end of its header; the secured answer of
// that request is enciphered with it.
using RequestIV = std::array<uint8_t, 16>;

struct SignatureHeader {
  std::string value;  // 163 characters: the digest with dashes at 1 and 10, then "-" and the hex of `iv`
  RequestIV iv{};
};

// Signs request bodies and deciphers secured answers with the key built from the two configured key pieces.
// The key text exists only inside one call. Safe from any thread.
//
// Every request gets its own vector, and its answer must be decoded with that same vector: a caller with
// overlapping signed requests keeps the `iv` of each header. The process-wide current vector (replaced by
// every header) remains only as the default for callers that keep none.
class RequestSigner final {
 public:
  using KeyPieceSource = std::function<std::optional<ClientConfiguration::KeyPieces>()>;
  using WallClock = std::function<std::chrono::system_clock::time_point()>;

  RequestSigner(KeyPieceSource keyPieces, WallClock clock);
  RequestSigner(const RequestSigner&) = delete;
  RequestSigner& operator=(const RequestSigner&) = delete;

  // Key pieces from ClientConfiguration::shared(), the system clock.
  static RequestSigner& shared();

  // The header for a request with `body`; its vector becomes the current one. Without configured key pieces
  // the header is still made (and logged as unusable), the back end will refuse it. Nothing (logged) only
  // when the system gives no random bytes for the vector.
  std::optional<SignatureHeader> sign(std::string_view body);

  // The clear bytes of a secured answer, or `body` unchanged when it is not one (plain JSON, not strict
  // Base64, not a whole number of blocks, bad padding, no key). Logs nothing.
  std::vector<uint8_t> decode(const std::vector<uint8_t>& body, const RequestIV& iv) const;
  // The same with the current vector (made on first use when no header was signed yet; `body` unchanged when
  // none can be made).
  std::vector<uint8_t> decode(const std::vector<uint8_t>& body);

  // Nothing only when the system gives no random bytes.
  std::optional<RequestIV> currentRequestIV();

 private:
  std::optional<std::string> keyText() const;

  KeyPieceSource keyPieces_;
  WallClock clock_;
  std::mutex mutex_;
  std::optional<RequestIV> currentRequestIV_;
};

namespace OVUtil {

// The value of the "X-Debug-Trace-Id" header for a request with `body`; replaces the current vector. Nothing
// when the system gives no random bytes (see RequestSigner::sign).
std::optional<std::string> generateSigHeader(std::string_view body);
// The same, with the vector the caller keeps to decode this request's answer.
std::optional<SignatureHeader> generateSignatureHeader(std::string_view body);

// The clear bytes of a secured answer, or the argument unchanged; with the current vector.
std::vector<uint8_t> decodeSecuredResponse(const std::vector<uint8_t>& body);
// The same with the vector of the request the answer belongs to.
std::vector<uint8_t> decodeSecuredResponse(const std::vector<uint8_t>& body, const RequestIV& iv);

}  // namespace OVUtil

// The random identifier of this user account that log uploads and crash reports carry: a lower-case UUID kept
// in the user defaults under "com.orvanta.support.deviceSigId", made and stored when none is there. Empty
// (logged, nothing stored) when none is stored and the system gives no random bytes for a new one.
std::string deviceSignatureID();
std::string deviceSignatureID(UserDefaults& defaults);

}  // namespace orvanta
