#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/framework/crypto/request_signature.h"

namespace orvanta {

// A REST request of the back-end client, before the request core turns it into a wire request: the base
// address, the path appended to it as one path component, the method and, for the body-carrying kinds, the
// body and headers (in the order they go out).
struct HTTPRequest {
  enum class Kind {
    get,   // no body; "Content-Type: application/json"; any query of the base address is dropped
    post,  // body and headers; a default content type and the body's length are added
    del,   // prepared like post
  };

  Kind kind = Kind::post;
  std::string method = "POST";
  std::string baseURL;
  std::string path;
  std::optional<std::string> body;  // absent when it could not be encoded: the request goes without one
  std::vector<std::pair<std::string, std::string>> headers;
  // The vector of the request's signature header: its secured answer is deciphered with it.
  std::optional<RequestIV> signatureIV;
  // The signer that made the header: it holds the key that deciphers the answer.
  const RequestSigner* signer = nullptr;
  // What the request is, for log lines ("InitiateSupportRequest").
  std::string name;
  // The longest answer this request can have; a longer one fails the request before it is read whole
  // (downloads to a file are bounded by their file instead).
  std::size_t maxResponseBytes = kDefaultMaxResponseBytes;

  static constexpr std::size_t kDefaultMaxResponseBytes = 1u << 20;
};

// What a response decoder knows of the request the answer belongs to.
struct ResponseContext {
  std::optional<RequestIV> requestIV;
  const RequestSigner* signer = nullptr;  // RequestSigner::shared() when none
};

}  // namespace orvanta
