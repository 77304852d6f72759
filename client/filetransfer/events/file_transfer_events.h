#pragma once

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "client/filetransfer/events/file_item.h"
#include "client/filetransfer/events/scan_files_result.h"
#include "client/framework/loop/event.h"

namespace orvanta {

// The user's requests from the transfer panel.
struct FileTransferUserEvent {
  struct DownloadFile {
    FileItem file;
    bool operator==(const DownloadFile&) const = default;
  };
  struct UploadFilesFromURL {
    std::vector<std::filesystem::path> urls;
    bool operator==(const UploadFilesFromURL&) const = default;
  };
  // Entries already screened (a retry from the file row).
  struct UploadFiles {
    std::vector<FileItem> files;
    bool operator==(const UploadFiles&) const = default;
  };
  struct CancelFileTransfer {
    FileItem file;
    bool operator==(const CancelFileTransfer&) const = default;
  };

  static constexpr EventCategory eventCategory = EventCategory::user;
  std::variant<DownloadFile, UploadFilesFromURL, UploadFiles, CancelFileTransfer> value;
};

// Events of the file-transfer loop that other parts of the client send.
struct FileTransferExternalEvent {
  // The session ended: withdraw the open questions; running transfers go on.
  struct EndAndCancel {
    bool operator==(const EndAndCancel&) const = default;
  };

  static constexpr EventCategory eventCategory = EventCategory::external;
  std::variant<EndAndCancel> value;
};

// From the files channel, the transfer service and the loop's own effects.
struct FileTransferEffectsFeedbackEvent {
  // The complete list from the server, converted.
  struct InitiateFiles {
    std::vector<FileItem> files;
    bool operator==(const InitiateFiles&) const = default;
  };
  // The user's own entries the server added later.
  struct InsertFiles {
    std::vector<FileItem> files;
    bool operator==(const InsertFiles&) const = default;
  };
  // The technician's entries the server added later: they wait for the user's consent.
  struct RequestDownload {
    std::string uploaderName;
    std::vector<FileItem> files;
    bool operator==(const RequestDownload&) const = default;
  };
  struct ApproveDownload {
    std::vector<FileItem> files;
    bool operator==(const ApproveDownload&) const = default;
  };
  struct DenyDownload {
    std::vector<FileItem> files;
    bool operator==(const DenyDownload&) const = default;
  };
  struct DidCheckFilesForUpload {
    ScanFilesResult results;
    bool operator==(const DidCheckFilesForUpload&) const = default;
  };
  struct UpdateFile {
    FileItem file;
    bool operator==(const UpdateFile&) const = default;
  };
  struct ClearFile {
    FileItem file;
    bool operator==(const ClearFile&) const = default;
  };
  struct Clear {
    bool operator==(const Clear&) const = default;
  };

  static constexpr EventCategory eventCategory = EventCategory::effectsFeedback;
  std::variant<InitiateFiles,
               InsertFiles,
               RequestDownload,
               ApproveDownload,
               DenyDownload,
               DidCheckFilesForUpload,
               UpdateFile,
               ClearFile,
               Clear>
      value;
};

// A line of the brief activity log about a transfer; the file-specific ones carry the file's name.
struct FileTransferReport {
  enum class Kind {
    fileTransferRequested,
    fileTransferAccepted,
    fileTransferRejected,
    fileUploaded,
    fileDownloaded,
    fileDoesNotExist,
    fileUploadRejected,
  };

  Kind kind = Kind::fileTransferRequested;
  std::string fileName;

  bool operator==(const FileTransferReport&) const = default;
};

struct FileTransferEffect {
  struct RequestDownload {
    std::string uploader;
    std::vector<FileItem> files;
    bool operator==(const RequestDownload&) const = default;
  };
  struct DownloadFiles {
    std::vector<FileItem> files;
    bool operator==(const DownloadFiles&) const = default;
  };
  struct UploadFiles {
    std::vector<FileItem> files;
    bool operator==(const UploadFiles&) const = default;
  };
  // Screening of the user's picks. The records are made from the paths when the effect runs (it reads the
  // file system and the clock), which keeps the reducer pure.
  struct CheckFilesForUpload {
    std::vector<std::filesystem::path> urls;
    bool operator==(const CheckFilesForUpload&) const = default;
  };
  struct CancelFileTransfer {
    FileItem file;
    bool operator==(const CancelFileTransfer&) const = default;
  };
  struct ReportStatus {
    FileTransferReport report;
    bool operator==(const ReportStatus&) const = default;
  };
  struct NotifyBlockedFiles {
    std::vector<BlockedFileItem> files;
    bool operator==(const NotifyBlockedFiles&) const = default;
  };
  struct CancelAllPendingFileTransferRequests {
    bool operator==(const CancelAllPendingFileTransferRequests&) const = default;
  };

  std::variant<RequestDownload,
               DownloadFiles,
               UploadFiles,
               CheckFilesForUpload,
               CancelFileTransfer,
               ReportStatus,
               NotifyBlockedFiles,
               CancelAllPendingFileTransferRequests>
      value;

  bool operator==(const FileTransferEffect&) const = default;
};

}  // namespace orvanta
