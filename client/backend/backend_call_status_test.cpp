#include "client/backend/backend_call_status.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using Kind = BackendCallStatus::Kind;

nlohmann::json body(const char* text) {
  return nlohmann::json::parse(text);
}

TEST(BackendCallStatusTest, CallResultsMapToStatuses) {
  struct Case {
    const char* name;
    std::optional<TransportError> error;
    std::optional<nlohmann::json> errorBody;
    BackendCallStatus expected;
  };
  const PlatformError offline{-1009, "The Internet connection appears to be offline."};
  const PlatformError notFound{-1003, "host not found"};
  const Case cases[] = {
      {"no error", std::nullopt, std::nullopt, BackendCallStatus::of(Kind::success)},
      {"refcode outranks 404", TransportError::serverError(404),
       body(R"({"refcode":"ORGANIZATION_NOT_ALLOWED"})"),
       BackendCallStatus::of(Kind::organizationNotAllowed)},
      {"refcode mixed case", TransportError::serverError(500), body(R"({"refcode":"Session_Ended"})"),
       BackendCallStatus::of(Kind::sessionEnded)},
      {"refcode without underscore", TransportError::serverError(500), body(R"({"refcode":"sessionended"})"),
       BackendCallStatus::of(Kind::sessionEnded)},
      {"refcode with hyphen is unknown", TransportError::serverError(500),
       body(R"({"refcode":"session-ended"})"), BackendCallStatus::networkError("Unknown", 500)},
      {"auth_error", TransportError::serverError(500), body(R"({"refcode":"auth_error"})"),
       BackendCallStatus::of(Kind::authenticationError)},
      {"invalid api key", TransportError::requestFailed(offline), body(R"({"refcode":"invalidApiKey"})"),
       BackendCallStatus::of(Kind::invalidApiKey)},
      {"refcode not text", TransportError::serverError(400), body(R"({"refcode":7})"),
       BackendCallStatus::of(Kind::invalidSubscription)},
      {"404 with description", TransportError::serverError(404), body(R"({"description":"gone"})"),
       BackendCallStatus::of(Kind::sessionEnded)},
      {"500 with description", TransportError::serverError(500), body(R"({"description":"broken"})"),
       BackendCallStatus::networkError("broken", 500)},
      {"500 with empty object", TransportError::serverError(500), body("{}"),
       BackendCallStatus::networkError("Unknown", 500)},
      {"description not text", TransportError::serverError(502), body(R"({"description":1})"),
       BackendCallStatus::networkError("Unknown", 502)},
      {"403 without body", TransportError::serverError(403), std::nullopt,
       BackendCallStatus::of(Kind::authenticationError)},
      {"401", TransportError::serverError(401), std::nullopt,
       BackendCallStatus::of(Kind::authenticationError)},
      {"200 as server error", TransportError::serverError(200), std::nullopt,
       BackendCallStatus::of(Kind::success)},
      {"offline", TransportError::requestFailed(offline), std::nullopt,
       BackendCallStatus::networkError("Internet connection offline", -1009)},
      {"host not found", TransportError::requestFailed(notFound), std::nullopt,
       BackendCallStatus::networkError("host not found", -1003)},
      {"request failed without error", TransportError::requestFailed(std::nullopt), std::nullopt,
       BackendCallStatus::networkError("Request failed", -332)},
      {"file manager", TransportError::fileManagerError(std::nullopt), std::nullopt,
       BackendCallStatus::networkError("File manager error", -1)},
      {"serialization", TransportError::serializationFailed(), std::nullopt,
       BackendCallStatus::of(Kind::failedToCreateRequest)},
      {"deserialization", TransportError::deserializationFailed(), std::nullopt,
       BackendCallStatus::of(Kind::failedToDeserializeResponseIntoDictionary)},
      {"file size", TransportError::fileSizeError(), std::nullopt,
       BackendCallStatus::networkError("File size too large", -333)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(statusFromCallResult(c.error, c.errorBody), c.expected) << c.name;
}

TEST(BackendCallStatusTest, HttpStatusAloneAndPrintedForms) {
  EXPECT_EQ(statusFromHttpStatus(200), BackendCallStatus::of(Kind::success));
  EXPECT_EQ(statusFromHttpStatus(400), BackendCallStatus::of(Kind::invalidSubscription));
  EXPECT_EQ(statusFromHttpStatus(401), BackendCallStatus::of(Kind::authenticationError));
  EXPECT_EQ(statusFromHttpStatus(403), BackendCallStatus::of(Kind::authenticationError));
  EXPECT_EQ(statusFromHttpStatus(404), BackendCallStatus::of(Kind::sessionEnded));
  EXPECT_EQ(statusFromHttpStatus(201), BackendCallStatus::networkError("Unknown", 201));

  EXPECT_EQ(BackendCallStatus::of(Kind::success).description(), "success");
  EXPECT_EQ(BackendCallStatus::networkError("Unknown", 500).description(),
            R"(networkError(reason: "Unknown", httpCode: 500))");
  EXPECT_NE(BackendCallStatus::networkError("a", 1), BackendCallStatus::networkError("a", 2));
  EXPECT_NE(BackendCallStatus::networkError("a", 1), BackendCallStatus::networkError("b", 1));
}

TEST(TransportErrorTest, Descriptions) {
  EXPECT_EQ(TransportError::requestFailed(std::nullopt).errorDescription(), "Failed to send request");
  EXPECT_EQ(TransportError::requestFailed(PlatformError{-1009, "x"}).errorDescription(),
            "Internet connection offline");
  EXPECT_EQ(TransportError::requestFailed(PlatformError{-1001, "timed out"}).errorDescription(), "timed out");
  EXPECT_EQ(TransportError::serverError(503).errorDescription(), "Server responded with: 503");
  EXPECT_EQ(TransportError::fileManagerError(std::nullopt).errorDescription(),
            "File URL manupulation failed");
  EXPECT_EQ(TransportError::serializationFailed().errorDescription(), "Request serialization failed");
  EXPECT_EQ(TransportError::deserializationFailed().errorDescription(), "Response deserialization failed");
  EXPECT_EQ(TransportError::fileSizeError().errorDescription(), "File size is to large");
}

}  // namespace
}  // namespace orvanta
