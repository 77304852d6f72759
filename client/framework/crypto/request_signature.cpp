#include "client/framework/crypto/request_signature.h"

#include <algorithm>

#include "base/base64.h"
#include "client/framework/crypto/aes256.h"
#include "client/framework/crypto/crypto_helpers.h"
#include "client/framework/storage/user_defaults.h"
#include "client/logging/logging.h"

namespace orvanta {

namespace {

constexpr std::string_view kComponent = "Utilities";
constexpr std::string_view kDeviceSignatureKey = "com.orvanta.support.deviceSigId";

void logNoRandomBytes(std::string_view purpose) {
  Logging::shared().logger().error(kComponent,
                                   "The system gave no random bytes for " + std::string(purpose) + ".");
}

std::optional<RequestIV> newRequestIV() {
  auto bytes = AES256::randomBytes(sizeof(RequestIV));
  if (!bytes) {
    logNoRandomBytes("a request vector");
    return std::nullopt;
  }
  RequestIV iv{};
  std::copy(bytes->begin(), bytes->end(), iv.begin());
  return iv;
}

std::optional<std::string> newLowerCaseUUID() {
  auto random = AES256::randomBytes(16);
  if (!random) {
    logNoRandomBytes("the device identifier");
    return std::nullopt;
  }
  auto& bytes = *random;
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
  std::string hex = hexString(bytes);
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20);
}

}  // namespace

RequestSigner::RequestSigner(KeyPieceSource keyPieces, WallClock clock)
    : keyPieces_(std::move(keyPieces)), clock_(std::move(clock)) {}

RequestSigner& RequestSigner::shared() {
  static RequestSigner signer([] { return ClientConfiguration::shared().signatureKeyPieces; },
                              [] { return std::chrono::system_clock::now(); });
  return signer;
}

std::optional<std::string> RequestSigner::keyText() const {
  auto pieces = keyPieces_ ? keyPieces_() : std::nullopt;
  if (!pieces)
    return std::nullopt;
  return combineHexKeyParts(pieces->first, pieces->second);
}

std::optional<SignatureHeader> RequestSigner::sign(std::string_view body) {
  // The body may carry session codes and tokens: only its size goes to the log.
  Logging::shared().logger().debug(kComponent, "Body: " + std::to_string(body.size()) + " bytes");

  const auto sinceEpoch = clock_().time_since_epoch();
  const auto hourNumber = std::chrono::floor<std::chrono::hours>(sinceEpoch).count();
  std::string message(body);
  message += ".";
  message += std::to_string(hourNumber);

  auto key = keyText();
  if (!key)
    Logging::shared().logger().error(kComponent, "Request signature key pieces are not configured");
  std::string header = hmacSHA512Hex(key.value_or(std::string()), message);
  key.reset();
  header.insert(1, "-");
  header.insert(10, "-");

  auto iv = newRequestIV();
  if (!iv)
    return std::nullopt;
  SignatureHeader result;
  result.iv = *iv;
  {
    std::lock_guard lock(mutex_);
    currentRequestIV_ = result.iv;
  }
  header += "-";
  header += hexString(std::vector<uint8_t>(result.iv.begin(), result.iv.end()));
  result.value = std::move(header);
  return result;
}

std::optional<RequestIV> RequestSigner::currentRequestIV() {
  std::lock_guard lock(mutex_);
  if (!currentRequestIV_)
    currentRequestIV_ = newRequestIV();
  return currentRequestIV_;
}

std::vector<uint8_t> RequestSigner::decode(const std::vector<uint8_t>& body) {
  auto iv = currentRequestIV();
  return iv ? decode(body, *iv) : body;
}

std::vector<uint8_t> RequestSigner::decode(const std::vector<uint8_t>& body, const RequestIV& iv) const {
  auto key = keyText();
  if (!key)
    return body;
  auto made = AES256::make(std::vector<uint8_t>(key->begin(), key->end()),
                           std::vector<uint8_t>(iv.begin(), iv.end()));
  key->assign(key->size(), '\0');
  auto* cipher = std::get_if<AES256>(&made);
  if (cipher == nullptr)
    return body;
  auto cipherText = base64Decode(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
  if (!cipherText)
    return body;
  auto clear = cipher->decrypt(*cipherText);
  if (auto* bytes = std::get_if<std::vector<uint8_t>>(&clear))
    return std::move(*bytes);
  return body;
}

namespace OVUtil {

std::optional<std::string> generateSigHeader(std::string_view body) {
  auto header = RequestSigner::shared().sign(body);
  if (!header)
    return std::nullopt;
  return std::move(header->value);
}

std::optional<SignatureHeader> generateSignatureHeader(std::string_view body) {
  return RequestSigner::shared().sign(body);
}

std::vector<uint8_t> decodeSecuredResponse(const std::vector<uint8_t>& body) {
  return RequestSigner::shared().decode(body);
}

std::vector<uint8_t> decodeSecuredResponse(const std::vector<uint8_t>& body, const RequestIV& iv) {
  return RequestSigner::shared().decode(body, iv);
}

}  // namespace OVUtil

std::string deviceSignatureID(UserDefaults& defaults) {
  // One identifier even when several threads ask for the first one together.
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  if (auto stored = defaults.string(kDeviceSignatureKey))
    return *stored;
  auto identifier = newLowerCaseUUID();
  if (!identifier)
    return {};
  defaults.set(kDeviceSignatureKey, *identifier);
  return *identifier;
}

std::string deviceSignatureID() {
  return deviceSignatureID(UserDefaults::standard());
}

}  // namespace orvanta
