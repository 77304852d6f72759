#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "client/backend/backend_service.h"
#include "client/filetransfer/file_deletion_watcher.h"
#include "client/filetransfer/file_transfer_service.h"
#include "client/filetransfer/upload_screening.h"
#include "client/framework/observe/cancellable.h"
#include "client/framework/services/service_base.h"
#include "client/framework/services/storage_service.h"

namespace orvanta {

class DownloadFolder;

// Moves the session's files over the back end: an upload is one multipart POST to "<endpoint>/uploadFile", a
// download a GET of "<endpoint>/downloadFile/<client id>/<reconnect token>/<session code>/<name>" whose file is
// placed in the session's folder of received files, marked with the server's name and the session, and
// watched until it disappears.
//
// Threads: the operations are called on the loop's thread (and the file rows' checks on the main thread); the
// back end reports on its completion thread; the deletion watcher on its own. Every access to the service's
// records is under one lock, which is never held while the delegate or the back end is called.
class TheFileTransferService final : public ServiceBase,
                                     public FileTransferService,
                                     public std::enable_shared_from_this<TheFileTransferService> {
 public:
  static constexpr std::string_view kComponent = "File Transfer Service";
  // What bounds a download offered without a size: as much as the user may send, and the time a slow line
  // takes for that.
  static constexpr std::uint64_t kUnsizedDownloadMaxBytes = kMaxUploadBytes;
  static constexpr std::chrono::milliseconds kUnsizedDownloadTime = std::chrono::hours(1);

  // What a request needs of the session at the moment it is made.
  struct SessionValues {
    std::optional<std::string> sessionID;
    std::optional<std::string> sessionPin;
    std::optional<std::string> endpoint;
    std::optional<std::string> clientId;
    std::optional<std::string> reconnectToken;
  };

  // Each left empty is read from the registry (back end and socket of the transport holder, the session
  // model, the storage service, the shared support folder).
  struct Options {
    std::function<std::shared_ptr<BackendService>()> backend;
    std::function<SessionValues()> session;
    std::function<std::shared_ptr<StorageService>()> storage;
    std::function<std::optional<std::filesystem::path>(std::string_view name)> sharedSubdirectory;
    // The agent's service instance keeps its received files apart from the user's client.
    bool serviceRun = false;
    std::function<std::chrono::steady_clock::time_point()> now;
  };

  TheFileTransferService();
  explicit TheFileTransferService(Options options);
  ~TheFileTransferService() override;

  void setDelegate(std::weak_ptr<FileTransferServiceDelegate> delegate) override;
  void startDownload(const FileItem& file) override;
  void uploadFile(const std::optional<std::string>& sessionID, const FileItem& file) override;
  void cancelTask(const FileItem& file) override;
  std::optional<std::filesystem::path> findDownloadedFile(const std::string& serverFileName) override;
  std::filesystem::path downloadDirectory() override;
  void deleteTransferredFiles() override;
  void checkFileExists(const FileItem& file) override;
  bool localFileExists(const FileItem& file) override;

  // The addresses; a missing endpoint gives an address that cannot be reached, so the request fails.
  std::string uploadURL();
  std::string downloadURL(const std::string& name);
  // The folder's name for a session.
  std::string downloadFolderName(const std::string& sessionID) const;
  // Number of received files being watched.
  std::size_t watchedFileCount() const { return watcher_.count(); }

  // A part of a download address: every byte but the unreserved ones percent-encoded.
  static std::string percentEncoded(std::string_view text);
  // The address with its secrets (client id, reconnect token, session code) masked, for the log.
  static std::string maskedDownloadURL(const std::string& endpoint, const std::string& name);

 private:
  struct Transfer {
    FileItem file;
    bool upload = false;
    std::shared_ptr<TransferTask> task;
    enum class State { none, running, completed, cancelled } state = State::none;
    bool failed = false;
    bool reported = false;  // an upload's end was reported
    std::optional<std::string> sessionID;
    std::chrono::steady_clock::time_point lastProgress{};
    double lastFraction = 0;
    bool progressReported = false;
  };

  std::shared_ptr<BackendService> backend();
  SessionValues session();
  std::shared_ptr<StorageService> storage();
  std::shared_ptr<FileTransferServiceDelegate> delegate() const;
  std::optional<DownloadFolder> folder();
  std::chrono::steady_clock::time_point now() const;

  void subscribe();
  void createAndStartDownload(const FileItem& file);
  void restartDownload(const FileItem& file);
  void handleUploadResponse(const std::string& fileId,
                            std::optional<std::string> body,
                            BackendCallStatus status,
                            int httpStatus);
  void handleUploadProgress(const TransferProgress& progress);
  void handleDownloadProgress(const TransferProgress& progress);
  void handleDownloadFinished(const DownloadCompletion& completion);
  void failFinishedDownload(const FileItem& file, const std::string& error, const BackendCallStatus& status);
  void handleTaskCompletion(const TaskCompletion& completion);
  void failUpload(const FileItem& file, BackendCallStatus status);
  // Whether a progress value goes out now: at most four a second, the first and the end (once) always.
  bool progressDue(Transfer& transfer, double fraction);
  void watch(const FileItem& file, const std::filesystem::path& path);

  Options options_;
  mutable std::mutex mutex_;
  std::weak_ptr<FileTransferServiceDelegate> delegate_;
  std::map<std::string, Transfer> transfers_;  // by file id
  std::map<uint64_t, std::string> taskFiles_;  // task id → file id
  // The private folder used when the shared one cannot be, made once and removed with the received files.
  std::optional<std::filesystem::path> fallbackFolder_;
  CancellableSet cancellables_;
  FileDeletionWatcher watcher_;
};

}  // namespace orvanta
