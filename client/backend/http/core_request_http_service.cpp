#include "client/backend/http/core_request_http_service.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "client/backend/backend_responses.h"
#include "client/backend/proxy/proxy_manager.h"
#include "client/backend/ssl_pinning_validator.h"
#include "client/framework/storage/client_configuration.h"
#include "client/logging/logging.h"

namespace orvanta {

namespace net = platform::net;

namespace {

constexpr std::string_view kBaseComponent = "RequestHTTPService";
constexpr std::string_view kComponent = "CoreRequestHTTPService";

ApplicationLogger& logger() {
  return Logging::shared().logger();
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size())
    return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i])
      return false;
  }
  return true;
}

// "scheme://host[:port][/path]" followed by an optional query or fragment; `rest` gets that tail.
std::optional<std::string> addressWithoutTail(const std::string& base, std::string& rest) {
  size_t schemeEnd = std::string::npos;
  if (startsWithNoCase(base, "https://"))
    schemeEnd = 8;
  else if (startsWithNoCase(base, "http://"))
    schemeEnd = 7;
  if (schemeEnd == std::string::npos)
    return std::nullopt;
  for (char c : base)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
      return std::nullopt;
  const size_t tail = base.find_first_of("?#", schemeEnd);
  std::string address = base.substr(0, tail);
  rest = tail == std::string::npos ? std::string() : base.substr(tail);
  const size_t hostEnd = address.find('/', schemeEnd);
  if ((hostEnd == std::string::npos ? address.size() : hostEnd) == schemeEnd)
    return std::nullopt;
  return address;
}

}  // namespace

// ---- shared state --------------------------------------------------------------------------------------------

struct CoreRequestHTTPService::State : std::enable_shared_from_this<State> {
  State(Options options)
      : validator(options.pinnedKeyDigests),
        trustAnchors(std::move(options.trustAnchorsPem)),
        client(options.client ? std::move(options.client) : net::networkHttpClient()),
        timeout(options.timeout) {}

  using Completion = std::function<void(net::HttpResponse)>;

  // One sending of a request: the call to cancel, once the client has handed it back.
  struct Attempt {
    std::mutex mutex;
    std::shared_ptr<net::HttpCall> call;
    bool cancelled = false;
  };

  // Sends `wire` with the trust decision of every request; on a pin mismatch asks the user (once per
  // request) and repeats it when the certificate was let through.
  void perform(uint64_t id, net::HttpRequest wire, bool repeated, Completion completion) {
    ConnectionSource source;
    auto attempt = std::make_shared<Attempt>();
    {
      std::lock_guard lock(mutex);
      if (cancelledIds.count(id) > 0)
        return;
      source = connectionSource;
      attempts[id] = attempt;
    }
    if (source)
      source(wire.connection);
    auto mismatch = std::make_shared<std::pair<std::mutex, std::optional<SSLPinningValidator::Mismatch>>>();
    std::weak_ptr<State> weak = weak_from_this();
    net::HttpRequest sent = wire;
    sent.connection.tls.verifyPeer = true;
    sent.connection.tls.extraTrustAnchorsPem = trustAnchors;
    sent.connection.tls.serverCertificateCheck =
        [weak, mismatch](const std::string& host, const std::vector<net::DerCertificate>& chain) {
          auto state = weak.lock();
          if (!state)
            return false;
          auto found = state->validator.check(host, chain);
          if (!found)
            return true;
          if (state->isAccepted(host, found->fingerprint)) {
            logger().warning(kComponent, "Server certificate of " + host +
                                             " does not match the pinned keys; the user let it through");
            return true;
          }
          std::lock_guard lock(mismatch->first);
          mismatch->second = std::move(found);
          return false;
        };
    auto call = client->send(
        std::move(sent), [weak, id, attempt, mismatch, repeated, wire = std::move(wire),
                          completion = std::move(completion)](net::HttpResponse response) mutable {
          auto state = weak.lock();
          if (!state)
            return;
          std::optional<SSLPinningValidator::Mismatch> pinFailure;
          {
            std::lock_guard lock(mismatch->first);
            pinFailure = mismatch->second;
          }
          if (response.error == net::HttpError::serverCertificateRejected && pinFailure && !repeated) {
            CertificateWarningCallback callback;
            {
              std::lock_guard lock(state->mutex);
              callback = state->warningCallback;
            }
            if (callback) {
              auto answered = std::make_shared<std::atomic<bool>>(false);
              auto failed = std::make_shared<net::HttpResponse>(response);
              auto pending = std::make_shared<std::pair<net::HttpRequest, Completion>>(std::move(wire),
                                                                                       std::move(completion));
              auto host = pinFailure->host;
              auto fingerprint = pinFailure->fingerprint;
              callback(CertificateWarning{pinFailure->issuer, host, fingerprint},
                       [weak, id, answered, failed, pending, host, fingerprint](bool proceed) {
                         if (answered->exchange(true))
                           return;
                         auto state = weak.lock();
                         if (!state)
                           return;
                         if (!proceed) {
                           if (state->finishCall(id))
                             pending->second(*failed);
                           return;
                         }
                         state->accept(host, fingerprint);
                         state->perform(id, std::move(pending->first), true, std::move(pending->second));
                       });
              return;
            }
          }
          if (state->finishCall(id, attempt))
            completion(std::move(response));
        });
    std::lock_guard lock(attempt->mutex);
    if (attempt->cancelled && call)
      call->cancel();
    else
      attempt->call = std::move(call);
  }

  uint64_t newId() { return nextId.fetch_add(1) + 1; }

  // The request is over; false when it was cancelled (its completion must not run). With `attempt`, only
  // that sending is ended (a repeat may have replaced it).
  bool finishCall(uint64_t id, const std::shared_ptr<Attempt>& attempt = nullptr) {
    std::lock_guard lock(mutex);
    if (cancelledIds.erase(id) > 0)
      return false;
    auto found = attempts.find(id);
    if (found != attempts.end() && (!attempt || found->second == attempt))
      attempts.erase(found);
    return true;
  }

  void cancel(uint64_t id) {
    std::shared_ptr<Attempt> attempt;
    {
      std::lock_guard lock(mutex);
      auto found = attempts.find(id);
      if (found != attempts.end()) {
        attempt = found->second;
        attempts.erase(found);
      }
      cancelledIds.insert(id);
    }
    if (!attempt)
      return;
    std::shared_ptr<net::HttpCall> call;
    {
      std::lock_guard lock(attempt->mutex);
      attempt->cancelled = true;
      call = std::move(attempt->call);
    }
    if (call)
      call->cancel();
  }

  void cancelAll() {
    std::map<uint64_t, std::shared_ptr<Attempt>> all;
    {
      std::lock_guard lock(mutex);
      all.swap(attempts);
    }
    for (auto& [id, attempt] : all) {
      std::shared_ptr<net::HttpCall> call;
      {
        std::lock_guard lock(attempt->mutex);
        attempt->cancelled = true;
        call = std::move(attempt->call);
      }
      if (call)
        call->cancel();
    }
  }

  bool isAccepted(const std::string& host, const std::string& fingerprint) {
    std::lock_guard lock(mutex);
    return accepted.count({host, fingerprint}) > 0;
  }
  void accept(const std::string& host, const std::string& fingerprint) {
    std::lock_guard lock(mutex);
    accepted.insert({host, fingerprint});
  }

  std::shared_ptr<RestClientDelegate> delegate() {
    std::lock_guard lock(mutex);
    return progressDelegate.lock();
  }

  const SSLPinningValidator validator;
  const std::vector<std::string> trustAnchors;
  const std::shared_ptr<net::HttpClient> client;
  const std::chrono::milliseconds timeout;
  std::atomic<uint64_t> nextId{0};

  std::mutex mutex;
  std::map<uint64_t, std::shared_ptr<Attempt>> attempts;
  std::set<uint64_t> cancelledIds;
  std::set<std::pair<std::string, std::string>> accepted;
  CertificateWarningCallback warningCallback;
  ConnectionSource connectionSource;
  std::weak_ptr<RestClientDelegate> progressDelegate;
};

// ---- file-transfer tasks -------------------------------------------------------------------------------------

class CoreRequestHTTPService::Task final : public TransferTask {
 public:
  Task(std::weak_ptr<State> state,
       uint64_t id,
       net::HttpRequest wire,
       bool download,
       std::function<void(TransferOutcome)> completion)
      : state_(std::move(state)),
        id_(id),
        wire_(std::move(wire)),
        download_(download),
        completion_(std::move(completion)) {}

  uint64_t identifier() const override { return id_; }

  void start() override {
    auto state = state_.lock();
    if (!state || started_.exchange(true))
      return;
    std::weak_ptr<State> weak = state_;
    const uint64_t id = id_;
    auto wire = wire_;
    if (download_) {
      wire.downloadProgress = [weak, id](int64_t done, int64_t total) {
        if (auto state = weak.lock())
          if (auto delegate = state->delegate())
            delegate->downloadProgress(id, done, total);
      };
    } else {
      wire.uploadProgress = [weak, id](int64_t done, int64_t total) {
        if (auto state = weak.lock())
          if (auto delegate = state->delegate())
            delegate->uploadProgress(id, done, total);
      };
    }
    const bool download = download_;
    auto completion = completion_;
    // A download's body goes straight to a private temporary file as it arrives.
    std::string location;
    if (download) {
      location = (std::filesystem::temp_directory_path() / "orvanta-download-XXXXXX").string();
      const int fd = mkstemp(location.data());
      if (fd < 0) {
        logger().error(kComponent, "Could not make a temporary file for a download");
        if (auto delegate = state->delegate())
          delegate->taskCompleted(id, PlatformError{-3000, "Could not write the downloaded file"});
        return;
      }
      ::close(fd);
      wire.responseFile = location;
      std::lock_guard lock(locationMutex_);
      location_ = location;
    }
    auto settled = settled_;
    state->perform(id, std::move(wire), false,
                   [weak, id, download, completion, location, settled](net::HttpResponse response) {
                     // A cancel that came first has removed the file already.
                     if (download && settled->exchange(true))
                       return;
                     auto state = weak.lock();
                     if (!state) {
                       if (download)
                         ::unlink(location.c_str());
                       return;
                     }
                     auto delegate = state->delegate();
                     if (download) {
                       finishDownload(id, response, location, delegate.get());
                       return;
                     }
                     TransferOutcome outcome;
                     std::optional<PlatformError> error;
                     if (response.ok()) {
                       outcome.httpStatus = response.status;
                       outcome.body = std::move(response.body);
                     } else {
                       error = platformError(response);
                       outcome.error = error;
                     }
                     if (completion)
                       completion(std::move(outcome));
                     if (delegate)
                       delegate->taskCompleted(id, error);
                   });
  }

  void cancel() override {
    if (auto state = state_.lock())
      state->cancel(id_);
    // A cancelled task gets no completion: its temporary file goes now, unless the answer was handled first.
    std::lock_guard lock(locationMutex_);
    if (!location_.empty() && !settled_->exchange(true))
      ::unlink(location_.c_str());
  }

 private:
  // The body is in a private temporary file that lives while the delegate is told; an error page (a status
  // outside 200-299) is no downloaded file and ends the task with an error.
  static void finishDownload(uint64_t id,
                             const net::HttpResponse& response,
                             const std::string& location,
                             RestClientDelegate* delegate) {
    if (!response.ok()) {
      ::unlink(location.c_str());
      if (delegate)
        delegate->taskCompleted(id, platformError(response));
      return;
    }
    if (response.status < 200 || response.status > 299) {
      ::unlink(location.c_str());
      logger().warning(kComponent, "Download failed: HTTP " + std::to_string(response.status));
      if (delegate)
        delegate->taskCompleted(id, PlatformError{-1011, "HTTP " + std::to_string(response.status)});
      return;
    }
    if (delegate)
      delegate->downloadFinished(id, location);
    ::unlink(location.c_str());
    if (delegate)
      delegate->taskCompleted(id, std::nullopt);
  }

  std::weak_ptr<State> state_;
  const uint64_t id_;
  const net::HttpRequest wire_;
  const bool download_;
  const std::function<void(TransferOutcome)> completion_;
  std::atomic<bool> started_{false};
  std::mutex locationMutex_;
  std::string location_;  // a download's temporary file, once started
  std::shared_ptr<std::atomic<bool>> settled_ = std::make_shared<std::atomic<bool>>(false);
};

// ---- the service ---------------------------------------------------------------------------------------------

CoreRequestHTTPService::Options CoreRequestHTTPService::optionsFrom(
    const ClientConfiguration& configuration) {
  Options options;
  options.pinnedKeyDigests = configuration.pinnedKeyDigests;
  if (configuration.extraTrustAnchorsPem)
    options.trustAnchorsPem.push_back(*configuration.extraTrustAnchorsPem);
  return options;
}

CoreRequestHTTPService::CoreRequestHTTPService(Options options)
    : state_(std::make_shared<State>(std::move(options))) {}

CoreRequestHTTPService::~CoreRequestHTTPService() {
  state_->cancelAll();
}

void CoreRequestHTTPService::setConnectionSource(ConnectionSource source) {
  std::lock_guard lock(state_->mutex);
  state_->connectionSource = std::move(source);
}

void CoreRequestHTTPService::setProxyManager(std::shared_ptr<ProxyManager> manager) {
  if (!manager) {
    setConnectionSource({});
    return;
  }
  setConnectionSource([manager = std::move(manager)](net::ConnectionOptions& connection) {
    manager->fillConnection(connection);
  });
}

void CoreRequestHTTPService::setProgressDelegate(std::weak_ptr<RestClientDelegate> delegate) {
  std::lock_guard lock(state_->mutex);
  state_->progressDelegate = std::move(delegate);
}

void CoreRequestHTTPService::setCertificateWarningCallback(CertificateWarningCallback callback) {
  std::lock_guard lock(state_->mutex);
  state_->warningCallback = std::move(callback);
}

void CoreRequestHTTPService::clearAcceptedCertificates() {
  std::lock_guard lock(state_->mutex);
  state_->accepted.clear();
}

PlatformError CoreRequestHTTPService::platformError(const net::HttpResponse& response) {
  return platformErrorOf(response);
}

std::optional<net::HttpRequest> CoreRequestHTTPService::prepareHttpRequestFor(
    const HTTPRequest& request) const {
  std::string tail;
  auto address = addressWithoutTail(request.baseURL, tail);
  if (!address)
    return std::nullopt;
  if (address->back() != '/')
    *address += '/';
  *address += request.path;
  std::string url = request.kind == HTTPRequest::Kind::get ? *address : *address + tail;
  logger().trace(kBaseComponent, request.method + " " + url);

  net::HttpRequest wire;
  wire.url = std::move(url);
  wire.method = request.method;
  wire.timeout = state_->timeout;
  wire.maxResponseBytes = request.maxResponseBytes;
  if (request.kind == HTTPRequest::Kind::get) {
    wire.headers.emplace_back("Content-Type", "application/json");
    return wire;
  }
  bool hasContentType = false;
  for (const auto& [name, value] : request.headers) {
    wire.headers.emplace_back(name, value);
    hasContentType = hasContentType || name == "Content-Type";
  }
  if (!hasContentType)
    wire.headers.emplace_back("Content-Type", "application/json; charset=utf-8");
  wire.body = request.body.value_or(std::string());
  wire.headers.emplace_back("Content-Length", std::to_string(wire.body.size()));
  return wire;
}

void CoreRequestHTTPService::send(const HTTPRequest& request,
                                  std::string_view recordName,
                                  BodyDecoder decode,
                                  std::function<void(CallResult)> completion) {
  logger().trace(kComponent, "send: " + request.path);
  auto wire = prepareHttpRequestFor(request);
  if (!wire) {
    logger().error(kBaseComponent, "send failed: prepareHttpRequestFor returned nil for " + request.path);
    completion({TransportError::serializationFailed(), std::nullopt});
    return;
  }
  const uint64_t id = state_->newId();
  std::weak_ptr<State> weak = state_;
  ResponseContext context{request.signatureIV, request.signer};
  std::string url = wire->url;
  state_->perform(
      id, std::move(*wire), false,
      [weak, id, context, url, name = std::string(recordName), decode = std::move(decode),
       completion = std::move(completion)](net::HttpResponse response) {
        auto state = weak.lock();
        if (!state)
          return;
        CallResult result;
        std::optional<PlatformError> taskError;
        if (!response.ok()) {
          taskError = platformError(response);
          logger().warning(kBaseComponent, "Request failed: " + taskError->description);
          result.error = TransportError::requestFailed(taskError);
        } else if (response.status < 200 || response.status > 299) {
          logger().warning(kBaseComponent, "HTTP " + std::to_string(response.status) + " for " + url);
          result.error = TransportError::serverError(response.status);
          result.errorBody = errorBodyDictionary(response.body);
        } else if (!decode(response.body, context)) {
          logger().warning(kBaseComponent, "Deserialization failed for " + name +
                                               ", statusCode=" + std::to_string(response.status));
          result.error = TransportError::deserializationFailed();
        } else {
          logger().trace(kBaseComponent, "Response OK statusCode=" + std::to_string(response.status));
        }
        completion(std::move(result));
        if (auto delegate = state->delegate())
          delegate->taskCompleted(id, taskError);
      });
}

std::shared_ptr<TransferTask> CoreRequestHTTPService::makeDownloadTask(const std::string& url,
                                                                       DownloadLimits limits) {
  net::HttpRequest wire;
  wire.method = "GET";
  wire.url = url;
  // A file may take long as a whole: a stall ends it, and the whole only where the caller bounds it.
  wire.timeout = limits.totalTime;
  wire.idleTimeout = state_->timeout;
  if (limits.maxBytes)
    wire.maxResponseBytes = static_cast<std::size_t>(
        std::min<std::uint64_t>(*limits.maxBytes, std::numeric_limits<std::size_t>::max()));
  return std::make_shared<Task>(state_, state_->newId(), std::move(wire), true, nullptr);
}

std::shared_ptr<TransferTask> CoreRequestHTTPService::makeUploadTask(
    UploadRequest request,
    std::string body,
    std::function<void(TransferOutcome)> completion) {
  net::HttpRequest wire;
  wire.method = request.method;
  wire.url = std::move(request.url);
  wire.headers = std::move(request.headers);
  wire.body = std::move(body);
  if (request.fileBody)
    wire.fileBody = net::HttpFileBody{std::move(request.fileBody->head), std::move(request.fileBody->path),
                                      std::move(request.fileBody->tail)};
  wire.timeout = std::chrono::milliseconds(0);
  wire.idleTimeout = state_->timeout;
  return std::make_shared<Task>(state_, state_->newId(), std::move(wire), false, std::move(completion));
}

}  // namespace orvanta
