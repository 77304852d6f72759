#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "agent/service/agent_requests.h"
#include "agent/service/agent_responses.h"
#include "client/backend/proxy/proxy_resolving.h"
#include "client/backend/transport_error.h"
#include "platform/net/http_client.h"

namespace tarsel {

// Which proxy a request to `url` goes through. The answer may come at once or later, on any thread (a PAC file
// may have to be downloaded first), and exactly once.
using RequestProxyAnswer = std::function<void(platform::net::ProxySettings)>;
using RequestProxyResolver = std::function<void(const std::string& url, RequestProxyAnswer answer)>;

// The program's proxy resolution (system settings, PAC files) as a request's proxy: a resolution that fails
// goes direct, as a request without any proxy setting does.
RequestProxyResolver requestProxyResolverFor(std::shared_ptr<orvanta::ProxyResolving> resolver);

// Stored credentials for a proxy (host and port) that asks for them; none ends the request.
using RequestProxyCredentials =
    std::function<std::optional<platform::net::ProxyCredentials>(const std::string& host, uint16_t port)>;

// Answers a proxy's challenge from `lookup`; credentials that were refused once are not offered again. Empty
// when there is no lookup.
platform::net::ProxyAuthHandler proxyAuthHandlerFor(RequestProxyCredentials lookup);

// The agent's HTTPS client for its REST back end, on the HTTP client interface of platform/net (no second HTTP
// stack): builds each request's URL, headers and body, sends it with a 60 s limit, and turns the answer into
// the decoded record, a TransportError and, for an HTTP error, the error body when it is a JSON object.
//
// Each request first waits for its proxy: the resolver's answer is taken over to the service's own serial queue
// "RequestHTTPService Queue" (the resolver's thread never waits), and the request leaves from there. Completions
// run one at a time on that queue, each exactly once per send, unless the service is destroyed first (its calls
// are then cancelled — one being handed to the client at that moment right after that hand-over —, a
// resolution still running is dropped, and nothing is reported). Logs go
// to the agent's logger under "RequestHTTPService"; no header value (signatures, tokens) and no body is logged.
class RequestHTTPService final {
 public:
  template <typename T>
  using Completion = std::function<
      void(std::optional<T>, std::optional<orvanta::TransportError>, std::optional<nlohmann::json>)>;
  using RawCompletion = Completion<std::string>;

  struct Options {
    std::shared_ptr<platform::net::HttpClient> client;
    // Deciphers the secured answer of a signed request (the agent's own key pieces).
    std::shared_ptr<orvanta::RequestSigner> signer;
    // Asked before each request is sent; direct when empty.
    RequestProxyResolver proxy;
    // Trusted in addition to the system's store (test authorities); the system's trust stays on.
    std::vector<std::string> extraTrustAnchorsPem;
    std::chrono::milliseconds timeout{60000};
    // Answers a proxy's first challenge of a request; a refused answer is not asked again.
    RequestProxyCredentials proxyCredentials;
  };

  explicit RequestHTTPService(Options options);
  ~RequestHTTPService();
  RequestHTTPService(const RequestHTTPService&) = delete;
  RequestHTTPService& operator=(const RequestHTTPService&) = delete;

  // The answer is logged and dropped.
  void send(const HTTPRequest& request);
  void send(const HTTPRequest& request, Completion<GetServerTimeResponse> completion);
  void send(const HTTPRequest& request, Completion<ValidateOrgKeyResponse> completion);
  // Secured: the Base64 body is deciphered with the request's own vector, then decoded.
  void send(const HTTPRequest& request, Completion<GetSessionDetailsResponse> completion);
  // The answer as text (none when it is not UTF-8).
  void send(const HTTPRequest& request, RawCompletion completion);

  // The platform request for `request` (direct, before its proxy is known); none (logged) when its base
  // address is no http(s) address.
  std::optional<platform::net::HttpRequest> prepareHttpRequestFor(const HTTPRequest& request) const;
  // A JSON object as a dictionary; none for anything else (a parse error is logged).
  static std::optional<nlohmann::json> dataToDict(const std::string& bytes);

  // Calls in flight (for tests).
  std::size_t pendingCount() const;

 private:
  struct State;
  using Handler = std::function<void(const platform::net::HttpResponse&)>;
  // Resolves the proxy of `request`, sends it and hands its answer to `handler` on the queue; runs `failure`
  // there when the request cannot be built.
  void dispatch(const HTTPRequest& request, Handler handler, std::function<void()> failure);
  template <typename T>
  void sendTyped(const HTTPRequest& request, Completion<T> completion, bool secured);

  std::shared_ptr<State> state_;
};

}  // namespace tarsel
