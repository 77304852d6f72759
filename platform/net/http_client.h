#pragma once

#include <functional>
#include <memory>

#include "platform/net/http_types.h"

namespace platform::net {

// A request in flight. Cancelling it (from any thread) guarantees that its completion is not called
// afterwards, unless it was already running.
class HttpCall {
 public:
  virtual ~HttpCall() = default;
  virtual void cancel() = 0;
};

using HttpCompletion = std::function<void(HttpResponse response)>;

// Sends HTTP requests: the real client (`networkHttpClient()`) and the fake of the unit tests
// (FakeHttpClient) implement it. Safe from any thread.
class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // As `sendHttpRequest` below.
  virtual std::shared_ptr<HttpCall> send(HttpRequest request, HttpCompletion completion) = 0;
};

// The process's client on the network thread.
std::shared_ptr<HttpClient> networkHttpClient();

// Sends a request through the network thread. Only the caller's headers go out, plus those HTTP needs (Host,
// Content-Length, and Qt's User-Agent / Accept-Encoding / Accept-Language defaults where the caller gave
// none). The completion runs on the network thread exactly once, unless the call was cancelled; it must hop
// to its own queue for anything slow.
std::shared_ptr<HttpCall> sendHttpRequest(HttpRequest request, HttpCompletion completion);

}  // namespace platform::net
