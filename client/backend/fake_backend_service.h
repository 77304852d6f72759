#pragma once

// A back-end service for unit tests: records what the loops ask and lets the test answer each call when it
// likes. Completions run on the thread that answers.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/backend/backend_service.h"
#include "client/framework/observe/passthrough_subject.h"

namespace orvanta {

class FakeBackendService : public ServiceBase, public BackendService {
 public:
  struct StartCall {
    std::string sessionCode;
    std::optional<SessionConnectionInfo> connectionInfo;
    bool recordingOptOutConfirm = false;
    StartSupportMeetingCompletion completion;
  };

  void initiateSupport(const std::string& code, InitiateSupportCompletion completion) override {
    std::lock_guard lock(mutex_);
    initiateCalls_.emplace_back(code, std::move(completion));
  }
  void startSupportMeeting(const std::string& sessionCode,
                           const std::optional<SessionConnectionInfo>& connectionInfo,
                           bool recordingOptOutConfirm,
                           StartSupportMeetingCompletion completion) override {
    std::lock_guard lock(mutex_);
    startCalls_.push_back({sessionCode, connectionInfo, recordingOptOutConfirm, std::move(completion)});
  }
  void setClientName(std::string name) override {
    std::lock_guard lock(mutex_);
    clientName_ = std::move(name);
  }
  void setOrgIDValidator(std::shared_ptr<BackendServiceOrganizationIDValidator> validator) override {
    std::lock_guard lock(mutex_);
    validator_ = std::move(validator);
  }
  void sendClientLog(const nlohmann::json& data, std::function<void(BackendCallStatus)> completion) override {
    std::lock_guard lock(mutex_);
    clientLogs_.emplace_back(data, std::move(completion));
  }
  std::shared_ptr<TransferTask> downloadTask(const std::string&, DownloadLimits) override { return nullptr; }
  std::shared_ptr<TransferTask> uploadTask(UploadRequest, std::string, UploadCompletion) override {
    return nullptr;
  }
  Publisher<TransferProgress> uploadProgressPublisher() const override { return uploadProgress.publisher(); }
  Publisher<TaskCompletion> uploadCompletionPublisher() const override {
    return uploadCompletion.publisher();
  }
  Publisher<TransferProgress> downloadProgressPublisher() const override {
    return downloadProgress.publisher();
  }
  Publisher<DownloadCompletion> downloadCompletionPublisher() const override {
    return downloadCompletion.publisher();
  }
  void setCertificateWarningCallback(CertificateWarningCallback callback) override {
    std::lock_guard lock(mutex_);
    warningCallback_ = std::move(callback);
  }
  void clearAcceptedCertificates() override {
    std::lock_guard lock(mutex_);
    ++clearedCertificates_;
  }
  void endSupport() override {
    std::lock_guard lock(mutex_);
    ++endSupportCalls_;
  }

  // Answers the oldest unanswered discovery; false when there is none.
  bool answerInitiateSupport(std::optional<SessionInitiationData> data, BackendCallStatus status) {
    std::pair<std::string, InitiateSupportCompletion> call;
    {
      std::lock_guard lock(mutex_);
      if (initiateCalls_.empty())
        return false;
      call = std::move(initiateCalls_.front());
      initiateCalls_.erase(initiateCalls_.begin());
    }
    call.second(std::move(data), status);
    return true;
  }
  bool answerStartSupportMeeting(std::optional<SupportData> data,
                                 BackendCallStatus status,
                                 std::optional<std::string> message = std::nullopt) {
    StartCall call;
    {
      std::lock_guard lock(mutex_);
      if (startCalls_.empty())
        return false;
      call = std::move(startCalls_.front());
      startCalls_.erase(startCalls_.begin());
    }
    call.completion(std::move(data), status, std::move(message));
    return true;
  }

  std::vector<std::string> pendingInitiateCodes() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> codes;
    for (const auto& call : initiateCalls_)
      codes.push_back(call.first);
    return codes;
  }
  std::optional<std::string> clientName() const {
    std::lock_guard lock(mutex_);
    return clientName_;
  }
  CertificateWarningCallback warningCallback() const {
    std::lock_guard lock(mutex_);
    return warningCallback_;
  }
  int clearedCertificates() const {
    std::lock_guard lock(mutex_);
    return clearedCertificates_;
  }
  int endSupportCalls() const {
    std::lock_guard lock(mutex_);
    return endSupportCalls_;
  }

  PassthroughSubject<TransferProgress> uploadProgress;
  PassthroughSubject<TaskCompletion> uploadCompletion;
  PassthroughSubject<TransferProgress> downloadProgress;
  PassthroughSubject<DownloadCompletion> downloadCompletion;

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, InitiateSupportCompletion>> initiateCalls_;
  std::vector<StartCall> startCalls_;
  std::vector<std::pair<nlohmann::json, std::function<void(BackendCallStatus)>>> clientLogs_;
  std::optional<std::string> clientName_;
  std::shared_ptr<BackendServiceOrganizationIDValidator> validator_;
  CertificateWarningCallback warningCallback_;
  int clearedCertificates_ = 0;
  int endSupportCalls_ = 0;
};

}  // namespace orvanta
