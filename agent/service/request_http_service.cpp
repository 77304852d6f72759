#include "agent/service/request_http_service.h"

#include <map>
#include <mutex>
#include <utility>

#include "agent/service/config_plist.h"
#include "base/base64.h"
#include "base/bounded_json.h"
#include "base/thread_dispatch_queue.h"
#include "client/backend/proxy/proxy.h"
#include "client/logging/logging.h"

namespace tarsel {
namespace {

namespace net = platform::net;
using orvanta::TransportError;

constexpr std::string_view kRequestHttpServiceComponent = "RequestHTTPService";
constexpr std::size_t kMaxAnswerBytes = 1u << 20;

orvanta::ApplicationLogger& requestHttpServiceLogger() {
  return orvanta::Logging::shared().logger();
}

template <typename T>
struct ResponseName;
template <>
struct ResponseName<GetServerTimeResponse> {
  static constexpr const char* value = "GetServerTimeResponse";
};
template <>
struct ResponseName<ValidateOrgKeyResponse> {
  static constexpr const char* value = "ValidateOrgKeyResponse";
};
template <>
struct ResponseName<GetSessionDetailsResponse> {
  static constexpr const char* value = "GetSessionDetailsResponse";
};

bool isHttpAddress(const std::string& address) {
  for (std::string_view scheme : {"https://", "http://"}) {
    if (address.size() > scheme.size() && address.compare(0, scheme.size(), scheme) == 0)
      return address[scheme.size()] != '/';
  }
  return false;
}

}  // namespace

struct RequestHTTPService::State {
  Options options;
  orvanta::ThreadDispatchQueue queue{"RequestHTTPService Queue"};
  std::mutex mutex;
  uint64_t nextId = 1;
  // Calls from `send` until their answer is handled; the handle is empty while the proxy is being resolved.
  std::map<uint64_t, std::shared_ptr<net::HttpCall>> urlTasks;  // guarded by mutex
};

RequestHTTPService::RequestHTTPService(Options options) : state_(std::make_shared<State>()) {
  state_->options = std::move(options);
}

RequestHTTPService::~RequestHTTPService() {
  std::map<uint64_t, std::shared_ptr<net::HttpCall>> calls;
  {
    std::lock_guard lock(state_->mutex);
    calls.swap(state_->urlTasks);
  }
  for (auto& [id, call] : calls)
    if (call)
      call->cancel();
}

std::size_t RequestHTTPService::pendingCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->urlTasks.size();
}

std::optional<nlohmann::json> RequestHTTPService::dataToDict(const std::string& bytes) {
  auto value = orvanta::parseBoundedJSON(bytes);
  if (value.is_discarded()) {
    requestHttpServiceLogger().warning(kRequestHttpServiceComponent,
                                       "dataToDict failed: the body is not JSON");
    return std::nullopt;
  }
  if (!value.is_object())
    return std::nullopt;
  return value;
}

std::optional<net::HttpRequest> RequestHTTPService::prepareHttpRequestFor(const HTTPRequest& request) const {
  if (!isHttpAddress(request.baseURL))
    return std::nullopt;
  std::string url = request.baseURL;
  while (!url.empty() && url.back() == '/')
    url.pop_back();
  url += "/" + request.path;
  requestHttpServiceLogger().trace(kRequestHttpServiceComponent, request.method + " " + url);

  net::HttpRequest prepared;
  prepared.timeout = state_->options.timeout;
  if (request.kind == HTTPRequest::Kind::get) {
    if (auto query = url.find('?'); query != std::string::npos)
      url.erase(query);
    prepared.headers.emplace_back("Content-Type", "application/json");
  } else {
    bool hasContentType = false;
    for (const auto& [name, value] : request.headers) {
      prepared.headers.emplace_back(name, value);
      hasContentType = hasContentType || name == "Content-Type";
    }
    prepared.body = request.body.value_or("");
    if (!hasContentType)
      prepared.headers.emplace_back("Content-Type", "application/json; charset=utf-8");
    prepared.headers.emplace_back("Content-Length", std::to_string(prepared.body.size()));
  }
  prepared.method = request.method;
  prepared.url = url;
  // The agent's answers are small records (time, organisation, session details).
  prepared.maxResponseBytes = kMaxAnswerBytes;
  prepared.connection.tls.extraTrustAnchorsPem = state_->options.extraTrustAnchorsPem;
  return prepared;
}

void RequestHTTPService::dispatch(const HTTPRequest& request,
                                  Handler handler,
                                  std::function<void()> failure) {
  requestHttpServiceLogger().trace(kRequestHttpServiceComponent, "send: " + request.path);
  auto prepared = prepareHttpRequestFor(request);
  if (!prepared || !state_->options.client) {
    requestHttpServiceLogger().error(kRequestHttpServiceComponent,
                                     "send failed: prepareHttpRequestFor returned nil for " + request.path);
    if (failure)
      state_->queue.async(std::move(failure));
    return;
  }
  uint64_t id = 0;
  {
    std::lock_guard lock(state_->mutex);
    id = state_->nextId++;
    // Counted (and dropped by the destructor) from now on, while its proxy is still being resolved.
    state_->urlTasks.emplace(id, nullptr);
  }
  std::weak_ptr<State> weak = state_;
  auto pending =
      std::make_shared<std::pair<net::HttpRequest, Handler>>(std::move(*prepared), std::move(handler));
  // Runs on the service's queue once the proxy is known.
  auto start = [weak, id, pending](net::ProxySettings proxy) {
    auto state = weak.lock();
    if (!state)
      return;
    {
      std::lock_guard lock(state->mutex);
      if (state->urlTasks.count(id) == 0)
        return;  // the service is going away
    }
    auto& [request, handler] = *pending;
    if (proxy.type != net::ProxyType::direct) {
      requestHttpServiceLogger().trace(kRequestHttpServiceComponent,
                                       "through proxy " + proxy.host + ":" + std::to_string(proxy.port));
      request.connection.proxyAuthentication = proxyAuthHandlerFor(state->options.proxyCredentials);
    }
    request.connection.proxy = std::move(proxy);
    auto call = state->options.client->send(
        std::move(request), [weak, id, handler = std::move(handler)](net::HttpResponse response) mutable {
          auto state = weak.lock();
          if (!state)
            return;
          state->queue.async([weak, id, handler = std::move(handler), response = std::move(response)] {
            auto state = weak.lock();
            if (!state)
              return;
            {
              std::lock_guard lock(state->mutex);
              if (state->urlTasks.erase(id) == 0)
                return;  // the service is going away
            }
            handler(response);
          });
        });
    // The answer is handled on this queue after this task, so the call is still waiting here.
    std::lock_guard lock(state->mutex);
    if (auto found = state->urlTasks.find(id); found != state->urlTasks.end())
      found->second = std::move(call);
    else if (call)
      call->cancel();
  };
  const auto& resolver = state_->options.proxy;
  if (!resolver) {
    state_->queue.async([start] { start(net::ProxySettings{}); });
    return;
  }
  // The resolver may answer at once or from another thread: either way the request leaves from the queue.
  resolver(pending->first.url, [weak, start](net::ProxySettings proxy) {
    if (auto state = weak.lock())
      state->queue.async([start, proxy = std::move(proxy)] { start(proxy); });
  });
}

net::ProxyAuthHandler proxyAuthHandlerFor(RequestProxyCredentials lookup) {
  if (!lookup)
    return {};
  return [lookup = std::move(lookup)](const net::ProxyChallenge& challenge, net::ProxyAuthAnswer answer) {
    answer(challenge.previousFailureCount == 0 ? lookup(challenge.proxyHost, challenge.proxyPort)
                                               : std::nullopt);
  };
}

RequestProxyResolver requestProxyResolverFor(std::shared_ptr<orvanta::ProxyResolving> resolver) {
  if (!resolver)
    return {};
  return [resolver](const std::string& url, RequestProxyAnswer answer) {
    resolver->resolve(url, [answer = std::move(answer)](orvanta::ProxyResolution resolution) {
      if (!resolution.ok())
        requestHttpServiceLogger().warning(kRequestHttpServiceComponent,
                                           "Proxy resolution failed; the request goes direct");
      answer(resolution.ok() ? orvanta::proxySettingsFor(resolution.proxy) : net::ProxySettings{});
    });
  };
}

namespace {

// Steps shared by every answer: a transport failure or an HTTP error status end here (true).
template <typename Completion>
bool failedAnswer(const net::HttpResponse& response, const std::string& url, Completion& completion) {
  if (!response.ok()) {
    requestHttpServiceLogger().warning(
        kRequestHttpServiceComponent,
        "Request failed: " + (response.errorText.empty() ? std::string("unknown") : response.errorText));
    completion(std::nullopt, TransportError::requestFailed(orvanta::platformErrorOf(response)), std::nullopt);
    return true;
  }
  if (response.status < 200 || response.status > 299) {
    requestHttpServiceLogger().warning(kRequestHttpServiceComponent,
                                       "HTTP " + std::to_string(response.status) + " for " + url);
    completion(std::nullopt, TransportError::serverError(response.status),
               RequestHTTPService::dataToDict(response.body));
    return true;
  }
  return false;
}

}  // namespace

template <typename T>
void RequestHTTPService::sendTyped(const HTTPRequest& request, Completion<T> completion, bool secured) {
  auto shared = std::make_shared<Completion<T>>(std::move(completion));
  const std::string url = request.baseURL + "/" + request.path;
  auto signer = state_->options.signer;
  auto vector = request.traceVector;
  dispatch(
      request,
      [shared, url, signer, vector, secured](const net::HttpResponse& response) {
        auto& completion = *shared;
        if (failedAnswer(response, url, completion))
          return;
        std::optional<T> value;
        if (!secured) {
          value = T::decode(response.body);
        } else if (orvanta::base64Decode(response.body) && signer && vector) {
          // Each answer with the vector of its own request: another signed request may have gone out since.
          // The signer answers the body unchanged when it does not decipher.
          const std::vector<uint8_t> body(response.body.begin(), response.body.end());
          auto clear = signer->decode(body, *vector);
          if (clear != body)
            value = T::decode(std::string_view(reinterpret_cast<const char*>(clear.data()), clear.size()));
        }
        if (!value) {
          requestHttpServiceLogger().warning(kRequestHttpServiceComponent,
                                             std::string("Deserialization failed for ") +
                                                 ResponseName<T>::value +
                                                 ", statusCode=" + std::to_string(response.status));
          completion(std::nullopt, TransportError::deserializationFailed(), std::nullopt);
          return;
        }
        requestHttpServiceLogger().trace(kRequestHttpServiceComponent,
                                         "Response OK statusCode=" + std::to_string(response.status));
        completion(std::move(value), std::nullopt, std::nullopt);
      },
      [shared] { (*shared)(std::nullopt, TransportError::serializationFailed(), std::nullopt); });
}

void RequestHTTPService::send(const HTTPRequest& request, Completion<GetServerTimeResponse> completion) {
  sendTyped(request, std::move(completion), false);
}

void RequestHTTPService::send(const HTTPRequest& request, Completion<ValidateOrgKeyResponse> completion) {
  sendTyped(request, std::move(completion), false);
}

void RequestHTTPService::send(const HTTPRequest& request, Completion<GetSessionDetailsResponse> completion) {
  sendTyped(request, std::move(completion), true);
}

void RequestHTTPService::send(const HTTPRequest& request, RawCompletion completion) {
  auto shared = std::make_shared<RawCompletion>(std::move(completion));
  const std::string url = request.baseURL + "/" + request.path;
  dispatch(
      request,
      [shared, url](const net::HttpResponse& response) {
        auto& completion = *shared;
        if (failedAnswer(response, url, completion))
          return;
        requestHttpServiceLogger().trace(kRequestHttpServiceComponent,
                                         "Response OK statusCode=" + std::to_string(response.status));
        completion(config_plist::isValidUtf8(response.body) ? std::optional<std::string>(response.body)
                                                            : std::nullopt,
                   std::nullopt, std::nullopt);
      },
      [shared] { (*shared)(std::nullopt, TransportError::serializationFailed(), std::nullopt); });
}

void RequestHTTPService::send(const HTTPRequest& request) {
  send(request, RawCompletion([](std::optional<std::string>, std::optional<TransportError> error,
                                 std::optional<nlohmann::json>) {
         if (error)
           requestHttpServiceLogger().info(kRequestHttpServiceComponent,
                                           "Unregistration answered: " + error->errorDescription());
         else
           requestHttpServiceLogger().info(kRequestHttpServiceComponent, "Unregistration answered");
       }));
}

}  // namespace tarsel
