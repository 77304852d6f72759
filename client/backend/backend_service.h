#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "client/backend/backend_call_status.h"
#include "client/backend/organization_id_validator.h"
#include "client/backend/request_service.h"
#include "client/framework/models/session_connection_info.h"
#include "client/framework/models/session_initiation_data.h"
#include "client/framework/models/support_data.h"
#include "client/framework/observe/publisher.h"
#include "client/framework/services/service_base.h"

namespace orvanta {

struct TransferProgress {
  uint64_t task = 0;
  int64_t bytesDone = 0;      // sent (uploads) or written (downloads) so far
  int64_t bytesExpected = 0;  // -1 or 0 when unknown
  bool operator==(const TransferProgress&) const = default;
};

struct TaskCompletion {
  uint64_t task = 0;
  std::optional<PlatformError> error;
  bool operator==(const TaskCompletion&) const = default;
};

struct DownloadCompletion {
  uint64_t task = 0;
  std::string
      location;  // a temporary file that exists only while the value is delivered: move or copy it then
  bool operator==(const DownloadCompletion&) const = default;
};

// The REST back end: session discovery, the start of the support stream, client logs and the file-transfer
// tasks. Completions and publisher values run on the request core's completion thread; callers hop back to
// their own thread.
class BackendService : public virtual Service {
 public:
  using InitiateSupportCompletion =
      std::function<void(std::optional<SessionInitiationData> data, BackendCallStatus status)>;
  using StartSupportMeetingCompletion = std::function<
      void(std::optional<SupportData> data, BackendCallStatus status, std::optional<std::string> message)>;
  using UploadCompletion =
      std::function<void(std::optional<std::string> answer, BackendCallStatus status, int httpStatus)>;

  // Resolves a session code: remote-support discovery, then Live discovery for codes that are not all digits.
  virtual void initiateSupport(const std::string& code, InitiateSupportCompletion completion) = 0;
  // Starts the support stream of a discovered session and hands back its support data. Always completes.
  virtual void startSupportMeeting(const std::string& sessionCode,
                                   const std::optional<SessionConnectionInfo>& connectionInfo,
                                   bool recordingOptOutConfirm,
                                   StartSupportMeetingCompletion completion) = 0;
  virtual void setClientName(std::string name) = 0;
  virtual void setOrgIDValidator(std::shared_ptr<BackendServiceOrganizationIDValidator> validator) = 0;
  // Sends a client-log upload; the completion gets its status.
  virtual void sendClientLog(const nlohmann::json& data,
                             std::function<void(BackendCallStatus)> completion) = 0;

  // File transfer: tasks are made here and started by the caller; progress and ends come through the four
  // publishers (every task of the request core is reported on the upload-completion publisher).
  virtual std::shared_ptr<TransferTask> downloadTask(const std::string& url, DownloadLimits limits) = 0;
  virtual std::shared_ptr<TransferTask> uploadTask(UploadRequest request,
                                                   std::string body,
                                                   UploadCompletion completion) = 0;
  virtual Publisher<TransferProgress> uploadProgressPublisher() const = 0;
  virtual Publisher<TaskCompletion> uploadCompletionPublisher() const = 0;
  virtual Publisher<TransferProgress> downloadProgressPublisher() const = 0;
  virtual Publisher<DownloadCompletion> downloadCompletionPublisher() const = 0;

  // The client loop's certificate warning (none: a pin mismatch fails the request), and the end of the
  // certificates the user let through, when the client loop stops its services.
  virtual void setCertificateWarningCallback(CertificateWarningCallback callback) = 0;
  virtual void clearAcceptedCertificates() = 0;

  // The end of a support meeting as far as the back end is concerned: what the last discovery left for the
  // meeting is forgotten. Sends nothing; a service without such state does nothing.
  virtual void endSupport() {}
};

}  // namespace orvanta
