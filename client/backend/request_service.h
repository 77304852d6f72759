#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "client/backend/http_request.h"
#include "client/backend/transport_error.h"

namespace orvanta {

// How a finished call ended: no error and a decoded record, or an error with the server's error body when
// the status was outside 200-299 and the body was a JSON object.
struct CallResult {
  std::optional<TransportError> error;
  std::optional<nlohmann::json> errorBody;
};

// Turns a 2xx body into the caller's record; false when it does not decode.
using BodyDecoder = std::function<bool(std::string_view body, const ResponseContext& context)>;

// A file-transfer task of the request core. Nothing happens before start(); cancel() ends it without a
// completion. The identifier is what the progress publishers report.
class TransferTask {
 public:
  virtual ~TransferTask() = default;
  virtual uint64_t identifier() const = 0;
  virtual void start() = 0;
  virtual void cancel() = 0;
};

// What bounds a download: the most bytes its answer may hold (an announced length above it is refused, and
// nothing past it is written; the task then ends with the error code of a too-large answer), and the longest
// the whole transfer may take (zero: no limit; a stall ends it in any case).
struct DownloadLimits {
  std::optional<std::uint64_t> maxBytes;
  std::chrono::milliseconds totalTime{0};
};

// A body read from a file as it is sent: head, the file's bytes, tail.
struct UploadFileBody {
  std::string head;
  std::string path;
  std::string tail;
};

// An upload's destination; the body goes separately, or, with `fileBody`, from the file.
struct UploadRequest {
  std::string url;
  std::string method = "POST";
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<UploadFileBody> fileBody;
};

// What an upload ended with: the HTTP status and answer when a response came, else the failure.
struct TransferOutcome {
  std::optional<int> httpStatus;
  std::optional<std::string> body;
  std::optional<PlatformError> error;
};

// Told of every task of the request core (plain requests included), on the core's completion thread.
class RestClientDelegate {
 public:
  virtual ~RestClientDelegate() = default;
  virtual void uploadProgress(uint64_t task, int64_t totalBytesSent, int64_t totalBytesExpectedToSend) = 0;
  virtual void taskCompleted(uint64_t task, const std::optional<PlatformError>& error) = 0;
  virtual void downloadProgress(uint64_t task,
                                int64_t totalBytesWritten,
                                int64_t totalBytesExpectedToWrite) = 0;
  // The temporary file exists only until this returns.
  virtual void downloadFinished(uint64_t task, const std::string& location) = 0;
};

// What the client asks the user when a server's certificate does not match the pinned keys. The answer (true:
// continue) may come later, from any thread; only the first counts.
struct CertificateWarning {
  std::string issuer;
  std::string host;
  std::string fingerprint;
};
using CertificateWarningCallback =
    std::function<void(const CertificateWarning& warning, std::function<void(bool proceed)> answer)>;

// Sends REST requests and makes file-transfer tasks. Completions run once per call on the core's completion
// thread, or at once on the caller's thread when the request cannot be prepared; none after the service is
// gone.
class RequestService {
 public:
  virtual ~RequestService() = default;

  virtual void send(const HTTPRequest& request,
                    std::string_view recordName,
                    BodyDecoder decode,
                    std::function<void(CallResult)> completion) = 0;

  virtual std::shared_ptr<TransferTask> makeDownloadTask(const std::string& url, DownloadLimits limits) = 0;
  virtual std::shared_ptr<TransferTask> makeUploadTask(UploadRequest request,
                                                       std::string body,
                                                       std::function<void(TransferOutcome)> completion) = 0;

  // Held weakly.
  virtual void setProgressDelegate(std::weak_ptr<RestClientDelegate> delegate) = 0;

  // Without a callback a pin mismatch fails the request. With one, the user may let that certificate through
  // for its host: the request is repeated once, and the pair is kept until clearAcceptedCertificates().
  virtual void setCertificateWarningCallback(CertificateWarningCallback callback) = 0;
  virtual void clearAcceptedCertificates() = 0;

  // The typed form: R has `fromBody` and `kRecordName` (backend_responses.h).
  template <typename R>
  void send(
      const HTTPRequest& request,
      std::function<void(std::optional<R>, std::optional<TransportError>, std::optional<nlohmann::json>)>
          completion) {
    auto record = std::make_shared<std::optional<R>>();
    send(
        request, R::kRecordName,
        [record](std::string_view body, const ResponseContext& context) {
          *record = R::fromBody(body, context);
          return record->has_value();
        },
        [record, completion = std::move(completion)](CallResult result) {
          if (result.error)
            completion(std::nullopt, std::move(result.error), std::move(result.errorBody));
          else
            completion(std::move(*record), std::nullopt, std::nullopt);
        });
  }
};

}  // namespace orvanta
