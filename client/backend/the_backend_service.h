#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "client/backend/backend_service.h"
#include "client/backend/proxy/proxy_manager_client.h"
#include "client/backend/session_discovery.h"
#include "client/framework/observe/passthrough_subject.h"

namespace orvanta {

class MainConfig;
class RequestSigner;

// The one way the client's loops reach the back end, over the request core it is given. Thread-safe.
class TheBackendService final : public ServiceBase,
                                public BackendService,
                                public ServiceLifetime,
                                public ProxyManagerClient {
 public:
  struct Dependencies {
    MainConfig* config = nullptr;             // MainConfig::shared() when null
    RequestSigner* signer = nullptr;          // RequestSigner::shared() when null
    std::optional<std::string> shortVersion;  // BuildInfo::main() when neither is given
    std::optional<std::string> buildVersion;
  };

  explicit TheBackendService(std::shared_ptr<RequestService> requestService);
  TheBackendService(std::shared_ptr<RequestService> requestService, Dependencies dependencies);
  ~TheBackendService() override;

  void initiateSupport(const std::string& code, InitiateSupportCompletion completion) override;
  void startSupportMeeting(const std::string& sessionCode,
                           const std::optional<SessionConnectionInfo>& connectionInfo,
                           bool recordingOptOutConfirm,
                           StartSupportMeetingCompletion completion) override;
  void setClientName(std::string name) override;
  void setOrgIDValidator(std::shared_ptr<BackendServiceOrganizationIDValidator> validator) override;
  void sendClientLog(const nlohmann::json& data, std::function<void(BackendCallStatus)> completion) override;

  std::shared_ptr<TransferTask> downloadTask(const std::string& url, DownloadLimits limits) override;
  std::shared_ptr<TransferTask> uploadTask(UploadRequest request,
                                           std::string body,
                                           UploadCompletion completion) override;
  Publisher<TransferProgress> uploadProgressPublisher() const override;
  Publisher<TaskCompletion> uploadCompletionPublisher() const override;
  Publisher<TransferProgress> downloadProgressPublisher() const override;
  Publisher<DownloadCompletion> downloadCompletionPublisher() const override;

  void setCertificateWarningCallback(CertificateWarningCallback callback) override;
  void clearAcceptedCertificates() override;
  // Forgets the last Live discovery's answer.
  void endSupport() override;

  // Applies the command line's base-address overrides.
  void initialize() override;
  void dispose() override;

  std::shared_ptr<BackendServiceOrganizationIDValidator> orgIDValidator() const;
  std::shared_ptr<RequestService> requestService() const { return requestService_; }
  // Handed on to the request service when it takes one (the request core); ignored otherwise.
  void setProxyManager(std::shared_ptr<ProxyManager> manager) override;
  // The last Live discovery's answer; cleared when a discovery starts.
  std::optional<LiveConnectionInfo> liveConnectionInfo() const;

 private:
  class Relay;
  // What discovery completions reach, held weakly by them: a result that arrives after the service is gone is
  // dropped.
  struct State {
    std::mutex mutex;
    std::optional<LiveConnectionInfo> liveConnectionInfo;
    void handleResult(SessionDiscoveryResult result, const InitiateSupportCompletion& completion);
  };

  std::optional<std::string> clientName() const;

  std::shared_ptr<RequestService> requestService_;
  MainConfig& config_;
  RequestSigner& signer_;
  std::optional<std::string> shortVersion_;
  std::optional<std::string> buildVersion_;
  std::shared_ptr<Relay> relay_;
  std::shared_ptr<State> state_;

  mutable std::mutex mutex_;
  std::optional<std::string> clientName_;
  std::shared_ptr<BackendServiceOrganizationIDValidator> orgIDValidator_;
};

}  // namespace orvanta
