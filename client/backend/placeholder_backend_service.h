#pragma once

#include "client/backend/backend_service.h"
#include "client/framework/services/service_base.h"

namespace orvanta {

// Stands in for the back-end client where no network is wanted (tests of the registry): it resolves no
// session code, completes every call with a failure and says so.
class PlaceholderBackendService final : public ServiceBase, public BackendService {
 public:
  PlaceholderBackendService();

  void initiateSupport(const std::string& code, InitiateSupportCompletion completion) override;
  void startSupportMeeting(const std::string& sessionCode,
                           const std::optional<SessionConnectionInfo>& connectionInfo,
                           bool recordingOptOutConfirm,
                           StartSupportMeetingCompletion completion) override;
  void setClientName(std::string) override {}
  void setOrgIDValidator(std::shared_ptr<BackendServiceOrganizationIDValidator>) override {}
  void sendClientLog(const nlohmann::json& data, std::function<void(BackendCallStatus)> completion) override;
  std::shared_ptr<TransferTask> downloadTask(const std::string&) override { return nullptr; }
  std::shared_ptr<TransferTask> uploadTask(UploadRequest, std::string, UploadCompletion) override {
    return nullptr;
  }
  Publisher<TransferProgress> uploadProgressPublisher() const override { return {}; }
  Publisher<TaskCompletion> uploadCompletionPublisher() const override { return {}; }
  Publisher<TransferProgress> downloadProgressPublisher() const override { return {}; }
  Publisher<DownloadCompletion> downloadCompletionPublisher() const override { return {}; }
  void setCertificateWarningCallback(CertificateWarningCallback) override {}
  void clearAcceptedCertificates() override {}
};

}  // namespace orvanta
