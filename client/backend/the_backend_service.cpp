#include "client/backend/the_backend_service.h"

#include <utility>

#include "client/backend/backend_requests.h"
#include "client/backend/backend_responses.h"
#include "client/control/config/main_config.h"
#include "client/control/config/secret_mask.h"
#include "client/framework/crypto/request_signature.h"
#include "client/framework/system/build_info.h"
#include "client/logging/logging.h"

namespace orvanta {

namespace {

constexpr std::string_view kComponent = "Backend Service";

ApplicationLogger& logger() {
  return Logging::shared().logger();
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
  logger().trace(kComponent, "Initialize");
  config_.applyCommandLineOverrides();
}

void TheBackendService::dispose() {
  logger().trace(kComponent, "Dispose");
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
  logger().trace(kComponent, "initiateSupport(code: " + maskSecret(code) + ")");
  logger().error(kComponent, "initiateSupport failed: session discovery is not built yet");
  completion(std::nullopt, BackendCallStatus::of(BackendCallStatus::Kind::unknownFailure));
}

void TheBackendService::startSupportMeeting(const std::string& sessionCode,
                                            const std::optional<SessionConnectionInfo>& connectionInfo,
                                            bool recordingOptOutConfirm,
                                            StartSupportMeetingCompletion completion) {
  logger().trace(kComponent, "startSupportMeeting(sessionCode: " + maskSecret(sessionCode) + ")");
  // Every way out completes: a caller waiting for the answer must never wait for ever.
  auto fail = [&](std::string text) {
    logger().error(kComponent, text);
    completion(std::nullopt, BackendCallStatus::of(BackendCallStatus::Kind::unknownFailure), std::move(text));
  };
  if (!connectionInfo)
    return fail("startSupportMeeting failed: connectionInfo is nil. Call initiateSupport first.");
  if (connectionInfo->platform == SessionPlatform::live) {
    logger().trace(kComponent, "Live session: returning minimal SupportData (no POST startSupportStream)");
    completion(SupportData::minimal(connectionInfo->deviceId),
               BackendCallStatus::of(BackendCallStatus::Kind::success), std::nullopt);
    return;
  }
  auto name = clientName();
  if (!name)
    return fail("startSupportMeeting failed: clientName not set. Call BackendService.setClientName() first.");
  if (!requestService_)
    return fail("startSupportMeeting failed: requestService is nil");

  logger().trace(kComponent, "POST startSupportStream to " + connectionInfo->endpoint);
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
          logger().warning(kComponent, "startSupportMeeting response failed: " + status.description() +
                                           ", error=" + description.value_or("nil"));
          completion(std::nullopt, status, description);
          return;
        }
        if (record->data.message) {
          const std::string message = *record->data.message;
          logger().warning(kComponent, "startSupportMeeting server message: " + message);
          completion(std::move(record->data), BackendCallStatus::networkError(message, -1), message);
          return;
        }
        logger().trace(kComponent, "startSupportMeeting succeeded");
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

std::shared_ptr<TransferTask> TheBackendService::downloadTask(const std::string& url) {
  if (!requestService_)
    return nullptr;
  return requestService_->makeDownloadTask(url);
}

std::shared_ptr<TransferTask> TheBackendService::uploadTask(UploadRequest request,
                                                            std::string body,
                                                            UploadCompletion completion) {
  if (!requestService_)
    return nullptr;
  return requestService_->makeUploadTask(
      std::move(request), std::move(body), [completion = std::move(completion)](TransferOutcome outcome) {
        if (outcome.httpStatus && *outcome.httpStatus == 200 && outcome.body) {
          logger().trace(kComponent, "Upload OK statusCode=200");
          completion(std::move(outcome.body), BackendCallStatus::of(BackendCallStatus::Kind::success), 200);
          return;
        }
        if (outcome.httpStatus) {
          const int status = *outcome.httpStatus;
          logger().warning(kComponent, "Upload failed statusCode=" + std::to_string(status));
          completion(std::move(outcome.body), statusFromHttpStatus(status), status);
          return;
        }
        logger().warning(kComponent, "Upload response: HTTPURLResponse is missing, error=" +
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
