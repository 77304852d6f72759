#include "client/backend/the_backend_service.h"

#include <utility>

#include "base/log/secret_mask.h"
#include "client/backend/backend_requests.h"
#include "client/backend/backend_responses.h"
#include "client/backend/session_discovery.h"
#include "client/config/main_config.h"
#include "client/framework/crypto/request_signature.h"
#include "client/framework/system/build_info.h"
#include "client/logging/logging.h"

namespace orvanta {

using platform::maskSecret;

namespace {

constexpr std::string_view kBackendServiceComponent = "Backend Service";

ApplicationLogger& backendServiceLogger() {
  return Logging::shared().logger();
}

// Decimal digits of Unicode (general category Nd): the first code point of each block of ten. The ones a
// session code may plausibly be typed with.
constexpr char32_t kDigitBlocks[] = {0x30,  0x660,  0x6F0,  0x7C0,  0x966,  0x9E6,  0xA66,  0xAE6,
                                     0xB66, 0xBE6,  0xC66,  0xCE6,  0xD66,  0xDE6,  0xE50,  0xED0,
                                     0xF20, 0x1040, 0x1090, 0x17E0, 0x1810, 0x1946, 0x19D0, 0xFF10};

// True when every character is a number character; the empty code counts as numeric. Text that is not UTF-8
// does not.
bool isNumericCode(std::string_view code) {
  size_t i = 0;
  while (i < code.size()) {
    const auto lead = static_cast<unsigned char>(code[i]);
    const int length = lead < 0x80           ? 1
                       : (lead >> 5) == 0x6  ? 2
                       : (lead >> 4) == 0xE  ? 3
                       : (lead >> 3) == 0x1E ? 4
                                             : 0;
    if (length == 0 || i + static_cast<size_t>(length) > code.size())
      return false;
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(code[i + static_cast<size_t>(k)]);
      if ((next & 0xC0) != 0x80)
        return false;
      point = (point << 6) | (next & 0x3F);
    }
    bool digit = false;
    for (char32_t block : kDigitBlocks)
      digit = digit || (point >= block && point < block + 10);
    if (!digit)
      return false;
    i += static_cast<size_t>(length);
  }
  return true;
}

}  // namespace

// Turns the request core's task callbacks into publisher values. Owned by the service, held weakly by the
// core, so callbacks after the service is gone go nowhere.
class TheBackendService::Relay final : public RestClientDelegate {
 public:
  void uploadProgress(uint64_t task, int64_t sent, int64_t expected) override {
    uploadProgress_.send({task, sent, expected});
  }
  void taskCompleted(uint64_t task, const std::optional<PlatformError>& error) override {
    uploadCompletion_.send({task, error});
  }
  void downloadProgress(uint64_t task, int64_t written, int64_t expected) override {
    downloadProgress_.send({task, written, expected});
  }
  void downloadFinished(uint64_t task, const std::string& location) override {
    downloadCompletion_.send({task, location});
  }

  PassthroughSubject<TransferProgress> uploadProgress_;
  PassthroughSubject<TaskCompletion> uploadCompletion_;
  PassthroughSubject<TransferProgress> downloadProgress_;
  PassthroughSubject<DownloadCompletion> downloadCompletion_;
};

TheBackendService::TheBackendService(std::shared_ptr<RequestService> requestService)
    : TheBackendService(std::move(requestService), Dependencies{}) {}

TheBackendService::TheBackendService(std::shared_ptr<RequestService> requestService,
                                     Dependencies dependencies)
    : requestService_(std::move(requestService)),
      config_(dependencies.config != nullptr ? *dependencies.config : MainConfig::shared()),
      signer_(dependencies.signer != nullptr ? *dependencies.signer : RequestSigner::shared()),
      shortVersion_(dependencies.shortVersion),
      buildVersion_(dependencies.buildVersion),
      relay_(std::make_shared<Relay>()),
      state_(std::make_shared<State>()),
      orgIDValidator_(std::make_shared<DefaultOrganizationIDValidator>()) {
  if (!shortVersion_ && !buildVersion_) {
    shortVersion_ = BuildInfo::main().releaseVersionNumber();
    buildVersion_ = BuildInfo::main().buildVersionNumber();
  }
  if (requestService_)
    requestService_->setProgressDelegate(relay_);
}

TheBackendService::~TheBackendService() = default;

void TheBackendService::initialize() {
  backendServiceLogger().trace(kBackendServiceComponent, "Initialize");
  config_.applyCommandLineOverrides();
}

void TheBackendService::dispose() {
  backendServiceLogger().trace(kBackendServiceComponent, "Dispose");
}

void TheBackendService::setProxyManager(std::shared_ptr<ProxyManager> manager) {
  if (auto* client = dynamic_cast<ProxyManagerClient*>(requestService_.get()))
    client->setProxyManager(std::move(manager));
}

void TheBackendService::setClientName(std::string name) {
  std::lock_guard lock(mutex_);
  clientName_ = std::move(name);
}

std::optional<std::string> TheBackendService::clientName() const {
  std::lock_guard lock(mutex_);
  return clientName_;
}

void TheBackendService::setOrgIDValidator(std::shared_ptr<BackendServiceOrganizationIDValidator> validator) {
  std::lock_guard lock(mutex_);
  orgIDValidator_ = validator ? std::move(validator) : std::make_shared<DefaultOrganizationIDValidator>();
}

std::shared_ptr<BackendServiceOrganizationIDValidator> TheBackendService::orgIDValidator() const {
  std::lock_guard lock(mutex_);
  return orgIDValidator_;
}

void TheBackendService::initiateSupport(const std::string& code, InitiateSupportCompletion completion) {
  {
    std::lock_guard lock(state_->mutex);
    state_->liveConnectionInfo.reset();
  }
  backendServiceLogger().trace(kBackendServiceComponent, "initiateSupport(code: " + maskSecret(code) + ")");
  if (!requestService_) {
    backendServiceLogger().error(kBackendServiceComponent, "initiateSupport failed: requestService is nil");
    completion(std::nullopt, BackendCallStatus::of(BackendCallStatus::Kind::unknownFailure));
    return;
  }
  auto rs = std::make_shared<DefaultSupportDiscovery>(requestService_, config_, signer_);
  auto live = std::make_shared<LivePlatformDiscovery>(requestService_, config_);
  const bool numeric = isNumericCode(code);
  backendServiceLogger().trace(kBackendServiceComponent,
                               std::string("Code is ") +
                                   (numeric ? "numeric (PIN)" : "non-numeric (Session ID)") +
                                   "; trying RS discovery first");
  std::weak_ptr<State> weak = state_;
  auto handle = [weak, completion](SessionDiscoveryResult result) {
    auto state = weak.lock();
    if (!state)
      return;
    state->handleResult(std::move(result), completion);
  };
  rs->discover(code, orgIDValidator(),
               [weak, rs, live, numeric, code, handle](SessionDiscoveryResult result) {
                 const BackendCallStatus* failure = result.failure();
                 // A refused organisation is final: Live discovery has no organisation to check.
                 if (numeric || failure == nullptr ||
                     failure->kind == BackendCallStatus::Kind::organizationNotAllowed) {
                   handle(std::move(result));
                   return;
                 }
                 backendServiceLogger().trace(
                     kBackendServiceComponent,
                     "RS discovery failed (" + failure->description() + "); falling back to Live discovery");
                 auto state = weak.lock();
                 if (!state)
                   return;
                 live->discover(code, std::make_shared<DefaultOrganizationIDValidator>(), handle);
               });
}

void TheBackendService::endSupport() {
  backendServiceLogger().trace(kBackendServiceComponent, "endSupport: clearing liveConnectionInfo");
  std::lock_guard lock(state_->mutex);
  state_->liveConnectionInfo.reset();
}

std::optional<LiveConnectionInfo> TheBackendService::liveConnectionInfo() const {
  std::lock_guard lock(state_->mutex);
  return state_->liveConnectionInfo;
}

void TheBackendService::State::handleResult(SessionDiscoveryResult result,
                                            const InitiateSupportCompletion& completion) {
  if (const auto* data = result.remoteSupport()) {
    backendServiceLogger().trace(
        kBackendServiceComponent,
        "Discovery succeeded: RS session (pin=" + maskSecret(std::to_string(data->config.pin)) + ")");
    completion(*data, BackendCallStatus::of(BackendCallStatus::Kind::success));
    return;
  }
  if (const auto* live = result.live()) {
    backendServiceLogger().trace(kBackendServiceComponent,
                                 "Discovery succeeded: Live session (id=" + maskSecret(live->id) + ")");
    {
      std::lock_guard lock(mutex);
      liveConnectionInfo = *live;
    }
    SessionInitiationData data;
    data.config = SupportConfig::minimalLive(live->id);
    data.connectionInfo = SessionConnectionInfo{live->endpoint, SessionPlatform::live, live->id, live->id};
    completion(std::move(data), BackendCallStatus::of(BackendCallStatus::Kind::success));
    return;
  }
  const auto status = *result.failure();
  backendServiceLogger().warning(kBackendServiceComponent, "Discovery failed: " + status.description());
  completion(std::nullopt, status);
}

void TheBackendService::startSupportMeeting(const std::string& sessionCode,
                                            const std::optional<SessionConnectionInfo>& connectionInfo,
                                            bool recordingOptOutConfirm,
                                            StartSupportMeetingCompletion completion) {
  backendServiceLogger().trace(kBackendServiceComponent,
                               "startSupportMeeting(sessionCode: " + maskSecret(sessionCode) + ")");
  // Every way out completes: a caller waiting for the answer must never wait for ever.
  auto fail = [&](std::string text) {
    backendServiceLogger().error(kBackendServiceComponent, text);
    completion(std::nullopt, BackendCallStatus::of(BackendCallStatus::Kind::unknownFailure), std::move(text));
  };
  if (!connectionInfo)
    return fail("startSupportMeeting failed: connectionInfo is nil. Call initiateSupport first.");
  if (connectionInfo->platform == SessionPlatform::live) {
    backendServiceLogger().trace(kBackendServiceComponent,
                                 "Live session: returning minimal SupportData (no POST startSupportStream)");
    completion(SupportData::minimal(connectionInfo->deviceId),
               BackendCallStatus::of(BackendCallStatus::Kind::success), std::nullopt);
    return;
  }
  auto name = clientName();
  if (!name)
    return fail("startSupportMeeting failed: clientName not set. Call BackendService.setClientName() first.");
  if (!requestService_)
    return fail("startSupportMeeting failed: requestService is nil");

  backendServiceLogger().trace(kBackendServiceComponent,
                               "POST startSupportStream to " + connectionInfo->endpoint);
  auto request = BackendRequests::startSupportStream(connectionInfo->endpoint, sessionCode,
                                                     connectionInfo->hostAuthToken, recordingOptOutConfirm,
                                                     *name, shortVersion_, buildVersion_);
  requestService_->send<SupportDataResponse>(
      request, [completion = std::move(completion)](std::optional<SupportDataResponse> record,
                                                    std::optional<TransportError> error,
                                                    std::optional<nlohmann::json> errorBody) {
        const auto status = statusFromCallResult(error, errorBody);
        if (!record) {
          std::optional<std::string> description;
          if (error)
            description = error->errorDescription();
          backendServiceLogger().warning(kBackendServiceComponent,
                                         "startSupportMeeting response failed: " + status.description() +
                                             ", error=" + description.value_or("nil"));
          completion(std::nullopt, status, description);
          return;
        }
        if (record->data.message) {
          const std::string message = *record->data.message;
          backendServiceLogger().warning(kBackendServiceComponent,
                                         "startSupportMeeting server message: " + message);
          completion(std::move(record->data), BackendCallStatus::networkError(message, -1), message);
          return;
        }
        backendServiceLogger().trace(kBackendServiceComponent, "startSupportMeeting succeeded");
        completion(std::move(record->data), BackendCallStatus::of(BackendCallStatus::Kind::success),
                   std::nullopt);
      });
}

void TheBackendService::sendClientLog(const nlohmann::json& data,
                                      std::function<void(BackendCallStatus)> completion) {
  if (!requestService_) {
    completion(BackendCallStatus::of(BackendCallStatus::Kind::unknownFailure));
    return;
  }
  requestService_->send<EmptyResponse>(
      BackendRequests::clientLog(data, config_),
      [completion = std::move(completion)](std::optional<EmptyResponse>, std::optional<TransportError> error,
                                           std::optional<nlohmann::json> errorBody) {
        completion(statusFromCallResult(error, errorBody));
      });
}

std::shared_ptr<TransferTask> TheBackendService::downloadTask(const std::string& url, DownloadLimits limits) {
  if (!requestService_)
    return nullptr;
  return requestService_->makeDownloadTask(url, limits);
}

std::shared_ptr<TransferTask> TheBackendService::uploadTask(UploadRequest request,
                                                            std::string body,
                                                            UploadCompletion completion) {
  if (!requestService_)
    return nullptr;
  return requestService_->makeUploadTask(
      std::move(request), std::move(body), [completion = std::move(completion)](TransferOutcome outcome) {
        if (outcome.httpStatus && *outcome.httpStatus == 200 && outcome.body) {
          backendServiceLogger().trace(kBackendServiceComponent, "Upload OK statusCode=200");
          completion(std::move(outcome.body), BackendCallStatus::of(BackendCallStatus::Kind::success), 200);
          return;
        }
        if (outcome.httpStatus) {
          const int status = *outcome.httpStatus;
          backendServiceLogger().warning(kBackendServiceComponent,
                                         "Upload failed statusCode=" + std::to_string(status));
          completion(std::move(outcome.body), statusFromHttpStatus(status), status);
          return;
        }
        backendServiceLogger().warning(kBackendServiceComponent,
                                       "Upload response: HTTPURLResponse is missing, error=" +
                                           (outcome.error ? outcome.error->description : std::string("nil")));
        completion(std::move(outcome.body),
                   BackendCallStatus::networkError("HTTPURLResponse is missing.",
                                                   outcome.error ? outcome.error->code : -1),
                   -1);
      });
}

Publisher<TransferProgress> TheBackendService::uploadProgressPublisher() const {
  return relay_->uploadProgress_.publisher();
}
Publisher<TaskCompletion> TheBackendService::uploadCompletionPublisher() const {
  return relay_->uploadCompletion_.publisher();
}
Publisher<TransferProgress> TheBackendService::downloadProgressPublisher() const {
  return relay_->downloadProgress_.publisher();
}
Publisher<DownloadCompletion> TheBackendService::downloadCompletionPublisher() const {
  return relay_->downloadCompletion_.publisher();
}

void TheBackendService::setCertificateWarningCallback(CertificateWarningCallback callback) {
  if (requestService_)
    requestService_->setCertificateWarningCallback(std::move(callback));
}

void TheBackendService::clearAcceptedCertificates() {
  if (requestService_)
    requestService_->clearAcceptedCertificates();
}

}  // namespace orvanta
