#include "client/backend/backend_responses.h"

#include "client/backend/support_records.h"
#include "client/framework/crypto/request_signature.h"
#include "client/logging/logging.h"

namespace orvanta {

namespace {

// Deeply nested answers are refused instead of exhausting the stack of the network thread.
constexpr int kMaximumDepth = 256;

}  // namespace

nlohmann::json parseAnswer(std::string_view text, std::string* error) {
  bool tooDeep = false;
  auto callback = [&](int level, nlohmann::json::parse_event_t, nlohmann::json&) {
    if (level > kMaximumDepth)
      tooDeep = true;
    return !tooDeep;
  };
  try {
    auto value = nlohmann::json::parse(text.begin(), text.end(), callback, true);
    if (tooDeep) {
      if (error)
        *error = "nested too deeply";
      return nlohmann::json(nlohmann::json::value_t::discarded);
    }
    return value;
  } catch (const nlohmann::json::exception& e) {
    if (error)
      *error = tooDeep ? "nested too deeply" : e.what();
    return nlohmann::json(nlohmann::json::value_t::discarded);
  }
}

std::string decodeSecuredBody(std::string_view body, const ResponseContext& context) {
  std::vector<uint8_t> bytes(body.begin(), body.end());
  RequestSigner& shared = RequestSigner::shared();
  const RequestSigner& signer = context.signer != nullptr ? *context.signer : shared;
  auto clear = context.requestIV ? signer.decode(bytes, *context.requestIV) : shared.decode(bytes);
  return std::string(clear.begin(), clear.end());
}

std::optional<EmptyResponse> EmptyResponse::fromBody(std::string_view, const ResponseContext&) {
  return EmptyResponse{};
}

std::optional<InitiateSupportResponse> InitiateSupportResponse::fromBody(std::string_view body,
                                                                         const ResponseContext& context) {
  auto value = parseAnswer(decodeSecuredBody(body, context));
  if (value.is_discarded() || !value.is_object())
    return std::nullopt;
  return InitiateSupportResponse{std::move(value)};
}

std::optional<SupportDataResponse> SupportDataResponse::fromBody(std::string_view body,
                                                                 const ResponseContext&) {
  auto value = parseAnswer(body);
  if (value.is_discarded() || !value.is_object())
    return std::nullopt;
  auto data = decodeSupportData(value);
  if (!data)
    return std::nullopt;
  return SupportDataResponse{std::move(*data)};
}

std::optional<nlohmann::json> errorBodyDictionary(std::string_view body) {
  std::string error;
  auto value = parseAnswer(body, &error);
  if (value.is_discarded()) {
    Logging::shared().logger().warning("RequestHTTPService", "dataToDict failed: " + error);
    return std::nullopt;
  }
  if (!value.is_object())
    return std::nullopt;
  return value;
}

}  // namespace orvanta
