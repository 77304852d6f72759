#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "client/framework/crypto/request_signature.h"

namespace tarsel {

// One call of the agent's REST back end as the request service sends it: the method, the path appended to the
// base address, and for POST and DELETE the body and the request's own headers (in order; a header given twice
// goes out twice). A signed request keeps the vector of its "X-Debug-Trace-Id" header, with which its secured
// answer is deciphered.
struct HTTPRequest {
  enum class Kind { get, post, del };

  Kind kind = Kind::get;
  std::string method;
  std::string path;
  std::string baseURL;
  std::optional<std::string> body;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<orvanta::RequestIV> traceVector;
  // The record's type name, for log lines.
  std::string typeName;
};

// The check of an organisation's group key: POST "uat/validateGroupKey" with {"key": <key>}, unsigned.
struct ValidateOrgKeyRequest {
  std::string key;
  HTTPRequest http(const std::string& baseURL) const;
};

// A batch of the agent's log lines: POST "support/tarselclientlog", signed when the body is ASCII.
struct UploadLogsRequest {
  // The facts of this installation the body carries besides the lines.
  struct Device {
    std::optional<std::string> shortVersion;
    std::optional<std::string> buildVersion;
    long processIdentifier = 0;
    std::optional<std::string> serial;
  };

  nlohmann::json lines = nlohmann::json::array();  // one object per line
  std::string uuid;
  Device device;

  HTTPRequest http(const std::string& baseURL, orvanta::RequestSigner& signer) const;
  // The body text; none when it cannot be written (a text that is not UTF-8).
  std::optional<std::string> body() const;
  // "<short version>.<build>", with "-.-" and "--" for a missing part.
  static std::string clientVersion(const Device& device);
};

// Whether a remembered session still exists: POST "support/connectsecure" with {"code", "server_tag"}, signed
// when the body is ASCII; its answer is secured.
struct GetSessionDetailsRequest {
  std::string sessionCode;
  HTTPRequest http(const std::string& baseURL, orvanta::RequestSigner& signer) const;
};

// The server's clock: GET "time".
struct GetServerTimeRequest {
  HTTPRequest http(const std::string& baseURL) const;
};

// Removal of this device from its organisation: DELETE "uat/<uuid>/handleDevice" with the form body
// "uuid=<uuid>", the device token and the body signature.
struct UnregisterDeviceRequest {
  std::string uuid;
  std::string deviceSignature;
  HTTPRequest http(const std::string& baseURL, orvanta::RequestSigner& signer) const;
  // "uat/" + `uuid` percent-encoded for a URL host + "/handleDevice"; "noUUID" when it cannot be encoded.
  static std::string pathFor(const std::string& uuid);
};

// Whether every byte of `text` is 7-bit ASCII (a signed text must be).
bool isASCII(std::string_view text);

}  // namespace tarsel
