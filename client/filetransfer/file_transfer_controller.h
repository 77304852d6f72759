#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/filetransfer/events/file_transfer_events.h"
#include "client/filetransfer/events/file_transfer_item.h"
#include "client/filetransfer/events/file_transfer_model.h"
#include "client/filetransfer/file_transfer_service.h"
#include "client/filetransfer/file_transfer_session_store.h"
#include "client/framework/controllers/controller_with_event_handlers.h"
#include "client/framework/models/application_model.h"
#include "client/framework/models/session_model.h"
#include "client/framework/services/event_dispatch_service.h"
#include "client/transport/channels/file_transfer_channel.h"
#include "client/transport/channels/file_transfer_channel_delegate.h"

namespace orvanta {

// The session's list of transferred files and every transfer in it. Fed by the files channel (on the socket
// queue), the transfer service (on its callback threads) and the transfer panel (user events); each source's
// events are handed to the loop's own thread before the source goes on. The reducer is the free function
// reduceFileTransfer; this class runs its effects: transfers through the service, the user's questions
// through the notifications loop, the screening of picked files and the session's stored choices.
class FileTransferController final : public ControllerWithEventHandlers<FileTransferModel,
                                                                        FileTransferUserEvent,
                                                                        FileTransferEffectsFeedbackEvent,
                                                                        FileTransferExternalEvent,
                                                                        FileTransferEffect>,
                                     public FileTransferChannelDelegate,
                                     public FileTransferServiceDelegate {
 public:
  static constexpr std::string_view kComponent = "FileTransfer Controller";

  struct Dependencies {
    // The files channel; the controller makes itself its delegate when it starts. May be empty in tests.
    std::function<std::shared_ptr<FileTransferChannel>()> channel;
    std::shared_ptr<FileTransferService> fileTransfer;
    std::function<std::optional<SessionModel>()> sessionModel;
    std::function<std::optional<ApplicationModel>()> applicationModel;
    std::shared_ptr<StorageService> storage;
    std::shared_ptr<EventDispatchService> eventDispatch;
    // The translated text of a key; the program's translation tables by default.
    std::function<std::string(std::string_view key)> localized;
    // Writes one line of the brief activity log; the application logger by default.
    std::function<void(const std::string& line)> briefLog;
    // Seconds since 1970, for the dates of picked files; the system clock by default.
    std::function<double()> now;
    // The registry, where the loop's state changes go as metrics; none in tests that do not look at them.
    std::weak_ptr<Services> services;
  };

  // The registry's services: the communication service's files channel, the transfer service, the session
  // and application models, the storage service and the controller service's event dispatch. The registry is
  // held weakly, as every loop holds it.
  static Dependencies dependenciesFrom(std::weak_ptr<Services> registry);

  FileTransferController(ConstructionKey key, Dependencies dependencies);

  ControllerKind kind() const override { return ControllerKind::fileTransfer; }
  const Dependencies& dependencies() const { return deps_; }
  void start() override;

  // FileTransferChannelDelegate, on the socket queue.
  void clearServerFileList() override;
  void initiateServerFileList(const std::vector<FileTransferItem>& items) override;
  void insertServerFileList(const std::vector<FileTransferItem>& items) override;

  // FileTransferServiceDelegate, on the service's threads.
  void didUpdateDownloadProgress(const FileItem& file, double progress) override;
  void didUpdateUploadProgress(const FileItem& file, double progress) override;
  void didFinishUpload(const FileItem& file) override;
  void didFailUpload(const BackendCallStatus& status, const FileItem& file) override;
  void didFinishDownload(const std::filesystem::path& destination, const FileItem& file) override;
  void didFailDownload(const BackendCallStatus& status, const FileItem& file) override;
  void fileDidDisappear(const FileItem& file) override;

  // The status a failed upload or download leaves its file in.
  static FileItemStatus uploadFailureStatus(const BackendCallStatus& status, const FileItem& file);
  static FileItemStatus downloadFailureStatus(const BackendCallStatus& status);
  // The brief-log line of a report.
  static std::string briefLogLine(const FileTransferReport& report,
                                  const std::function<std::string(std::string_view)>& localized);

 protected:
  EffectRouter<FileTransferEffect> effectRouter() override;
  std::weak_ptr<Services> loopLoggerServices() const override { return deps_.services; }

 private:
  std::optional<std::string> sessionID() const;
  FileItem convert(const FileTransferItem& item, const std::optional<std::string>& sessionID) const;
  void feed(FileTransferEffectsFeedbackEvent event);
  void post(FileTransferEffectsFeedbackEvent event);

  void downloadFiles(const std::vector<FileItem>& files);
  void uploadFiles(const std::vector<FileItem>& files);
  void cancelFileTransfer(const FileItem& file);
  void checkFilesForUpload(const std::vector<std::filesystem::path>& urls);
  void requestDownload(const std::string& uploader, const std::vector<FileItem>& files);
  void answerDownload(bool allow,
                      bool alwaysAllow,
                      const std::string& sessionID,
                      const std::vector<FileItem>& requested);
  void notifyBlockedFiles(const std::vector<BlockedFileItem>& blocked);
  void cancelAllPendingRequests();
  bool uploadsPermitted() const;

  Dependencies deps_;
  FileTransferSessionStore store_;
};

}  // namespace orvanta
