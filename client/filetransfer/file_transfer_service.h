#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "client/backend/backend_call_status.h"
#include "client/filetransfer/events/file_item.h"
#include "client/framework/services/service_base.h"

namespace orvanta {

// How the transfer service reports each file's progress and end to the file-transfer loop. Called on the
// service's side (the back end's completion thread, the deletion watcher's thread, or the caller's thread for
// the first progress report); the loop carries every report over to its own thread before returning.
class FileTransferServiceDelegate {
 public:
  virtual ~FileTransferServiceDelegate() = default;

  virtual void didUpdateDownloadProgress(const FileItem& file, double progress) = 0;
  virtual void didUpdateUploadProgress(const FileItem& file, double progress) = 0;
  virtual void didFinishUpload(const FileItem& file) = 0;
  virtual void didFailUpload(const BackendCallStatus& status, const FileItem& file) = 0;
  virtual void didFinishDownload(const std::filesystem::path& destination, const FileItem& file) = 0;
  virtual void didFailDownload(const BackendCallStatus& status, const FileItem& file) = 0;
  virtual void fileDidDisappear(const FileItem& file) = 0;
};

// Received files, their transfer tasks and deletion watchers.
class FileTransferService : public virtual Service {
 public:
  // Held weakly: the loop owns the service's registry entry and the service must not keep the loop alive.
  // Setting it subscribes to the back end's transfer reports.
  virtual void setDelegate(std::weak_ptr<FileTransferServiceDelegate> delegate) = 0;

  // Starts a file's download, or resumes or restarts it when the file was handled before.
  virtual void startDownload(const FileItem& file) = 0;
  // Sends one of the user's files; `sessionID` keys the record of where it came from.
  virtual void uploadFile(const std::optional<std::string>& sessionID, const FileItem& file) = 0;
  virtual void cancelTask(const FileItem& file) = 0;

  // The received file of the current session that came under that server name.
  virtual std::optional<std::filesystem::path> findDownloadedFile(const std::string& serverFileName) = 0;
  // The current session's folder of received files.
  virtual std::filesystem::path downloadDirectory() = 0;
  // Stops every watcher and removes the session's received files.
  virtual void deleteTransferredFiles() = 0;

  // Reports `fileDidDisappear` when the item has no local copy any more.
  virtual void checkFileExists(const FileItem& file) = 0;
  virtual bool localFileExists(const FileItem& file) = 0;
};

}  // namespace orvanta
