#include "agent/service/request_http_service.h"

#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "agent/service/config_plist.h"
#include "base/base64.h"
#include "base/bounded_json.h"
#include "base/thread_dispatch_queue.h"
#include "client/logging/logging.h"

namespace tarsel {
namespace {

namespace net = platform::net;
using orvanta::TransportError;

constexpr std::string_view kComponent = "RequestHTTPService";

orvanta::ApplicationLogger& logger() {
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
  std::map<uint64_t, std::shared_ptr<net::HttpCall>> urlTasks;  // guarded by mutex
  // Calls whose answer was handled before `send` returned their handle (a client that answers at once).
  std::set<uint64_t> finishedEarly;  // guarded by mutex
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
    call->cancel();
}

std::size_t RequestHTTPService::pendingCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->urlTasks.size();
}

std::optional<nlohmann::json> RequestHTTPService::dataToDict(const std::string& bytes) {
  auto value = orvanta::parseBoundedJSON(bytes);
  if (value.is_discarded()) {
    logger().warning(kComponent, "dataToDict failed: the body is not JSON");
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
  logger().trace(kComponent, request.method + " " + url);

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
  if (state_->options.proxy)
    prepared.connection.proxy = state_->options.proxy(url);
  prepared.connection.tls.extraTrustAnchorsPem = state_->options.extraTrustAnchorsPem;
  return prepared;
}

void RequestHTTPService::dispatch(const HTTPRequest& request,
                                  Handler handler,
                                  std::function<void()> failure) {
  logger().trace(kComponent, "send: " + request.path);
  auto prepared = prepareHttpRequestFor(request);
  if (!prepared || !state_->options.client) {
    logger().error(kComponent, "send failed: prepareHttpRequestFor returned nil for " + request.path);
    if (failure)
      state_->queue.async(std::move(failure));
    return;
  }
  std::weak_ptr<State> weak = state_;
  uint64_t id = 0;
  {
    std::lock_guard lock(state_->mutex);
    id = state_->nextId++;
  }
  auto call = state_->options.client->send(
      std::move(*prepared), [weak, id, handler = std::move(handler)](net::HttpResponse response) mutable {
        auto state = weak.lock();
        if (!state)
          return;
        state->queue.async([weak, id, handler = std::move(handler), response = std::move(response)] {
          auto state = weak.lock();
          if (!state)
            return;
          handler(response);
          std::lock_guard lock(state->mutex);
          if (state->urlTasks.erase(id) == 0)
            state->finishedEarly.insert(id);
        });
      });
  std::lock_guard lock(state_->mutex);
  // Only calls still waiting are kept: one whose answer was already handled is not entered again.
  if (state_->finishedEarly.erase(id) == 0 && call)
    state_->urlTasks.emplace(id, std::move(call));
}

namespace {

// Steps shared by every answer: a transport failure or an HTTP error status end here (true).
template <typename Completion>
bool failedAnswer(const net::HttpResponse& response, const std::string& url, Completion& completion) {
  if (!response.ok()) {
    logger().warning(kComponent, "Request failed: " + (response.errorText.empty() ? std::string("unknown")
                                                                                  : response.errorText));
    completion(std::nullopt, TransportError::requestFailed(orvanta::platformErrorOf(response)), std::nullopt);
    return true;
  }
  if (response.status < 200 || response.status > 299) {
    logger().warning(kComponent, "HTTP " + std::to_string(response.status) + " for " + url);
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
          logger().warning(kComponent, std::string("Deserialization failed for ") + ResponseName<T>::value +
                                           ", statusCode=" + std::to_string(response.status));
          completion(std::nullopt, TransportError::deserializationFailed(), std::nullopt);
          return;
        }
        logger().trace(kComponent, "Response OK statusCode=" + std::to_string(response.status));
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
        logger().trace(kComponent, "Response OK statusCode=" + std::to_string(response.status));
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
           logger().info(kComponent, "Unregistration answered: " + error->errorDescription());
         else
           logger().info(kComponent, "Unregistration answered");
       }));
}

}  // namespace tarsel
