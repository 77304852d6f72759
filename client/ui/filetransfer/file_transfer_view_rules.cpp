#include "client/ui/filetransfer/file_transfer_view_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orvanta {
std::string fileRowSizeText(std::int64_t size, const FileItemStatus& status, const Localize& localize) {
  const std::string total = formatFileSize(size, true);
  if (status.kind != FileItemStatus::Kind::progress)
    return total;
  double fraction = status.progress;
  if (!std::isfinite(fraction))
    fraction = std::isnan(fraction) ? 0 : (fraction > 0 ? 1 : 0);
  fraction = std::clamp(fraction, 0.0, 1.0);
  // Compared as doubles first: the product of a size near the 64-bit limit may not convert back.
  const double raw = static_cast<double>(size) * fraction;
  const std::int64_t done = raw >= static_cast<double>(size) ? size : static_cast<std::int64_t>(raw);
  return formatFileSize(done, true) + " " + localize("OfText") + " " + total;
}

std::string fileRowSenderText(std::string_view uploaderName, const Localize& localize) {
  return localize("FromText") + ": " + std::string(uploaderName);
}

std::optional<FileRowStatusText> fileRowStatusText(const FileItemStatus& status, const Localize& localize) {
  switch (status.kind) {
    case FileItemStatus::Kind::error:
      switch (status.error.kind) {
        case FileItemError::Kind::uploadRejected:
          return FileRowStatusText{replacingAll(localize("uploadRejected"), "%@", status.error.reason), true};
        case FileItemError::Kind::uploadFailed:
          return FileRowStatusText{localize("uploadFailed"), true};
        case FileItemError::Kind::downloadFailed:
          return FileRowStatusText{localize("downloadFailed"), true};
        case FileItemError::Kind::suspiciousRequest:
          return FileRowStatusText{localize("suspiciousRequest"), true};
        case FileItemError::Kind::fileDoesNotExist:
          return FileRowStatusText{localize("fileDoesNotExist"), true};
        case FileItemError::Kind::downloadTooLarge:
          return FileRowStatusText{localize("downloadTooLarge"), true};
      }
      return std::nullopt;
    case FileItemStatus::Kind::canceled:
      return FileRowStatusText{localize("CanceledText"), false};
    case FileItemStatus::Kind::progress:
    case FileItemStatus::Kind::ready:
    case FileItemStatus::Kind::done:
    case FileItemStatus::Kind::requestDownload:
      return std::nullopt;
  }
  return std::nullopt;
}

std::vector<FileRowButton> fileRowButtons(const FileItem& file) {
  const auto start =
      file.type == FileItem::FileType::download ? FileRowButton::startDownload : FileRowButton::startUpload;
  switch (file.status.kind) {
    case FileItemStatus::Kind::progress:
      return {FileRowButton::cancel};
    case FileItemStatus::Kind::error:
      return {start, FileRowButton::cancel};
    case FileItemStatus::Kind::ready:
      return {start};
    case FileItemStatus::Kind::done:
      if (file.type == FileItem::FileType::download && file.localFilePath)
        return {FileRowButton::reveal, FileRowButton::open};
      return {};
    case FileItemStatus::Kind::requestDownload:
    case FileItemStatus::Kind::canceled:
      return {};
  }
  return {};
}

FileRowButtonLook fileRowButtonLook(FileRowButton button, const FileItemStatus& status) {
  const bool ready = status.kind == FileItemStatus::Kind::ready;
  switch (button) {
    case FileRowButton::startDownload:
      return {"arrow.down", "ButtonDownload", ready ? "ButtonDownload" : "", "FileDownloadHint"};
    case FileRowButton::startUpload:
      return {"arrow.up", "ButtonUpload", ready ? "ButtonUpload" : "", "FileUploadHint"};
    case FileRowButton::cancel:
      return {"xmark", "ButtonCancel", "", "FileTransferCancelHint"};
    case FileRowButton::reveal:
      return {"magnifyingglass", "OpenInFinder", "OpenInFinder", "OpenFileLocationToolTip"};
    case FileRowButton::open:
      return {"play.circle", "OpenFile", "OpenFile", "OpenFileToolTip"};
  }
  return {};
}

std::string_view fileRowButtonName(FileRowButton button) {
  switch (button) {
    case FileRowButton::startDownload:
      return "startDownload";
    case FileRowButton::startUpload:
      return "startUpload";
    case FileRowButton::cancel:
      return "cancel";
    case FileRowButton::reveal:
      return "reveal";
    case FileRowButton::open:
      return "open";
  }
  return "";
}

double fileRowHeight(double fontScale) {
  return std::max(60.0, 60.0 + 40.0 * (fontScale - 1.0));
}

double fileRowLineSpacing(double fontScale) {
  return std::max(6.0 * fontScale, 4.0);
}

double fileRowSizeBoxWidth(double fontScale) {
  return std::max(150.0 * fontScale, 150.0);
}

FileTransferPolicy sessionFileTransferPolicy(const std::optional<SessionModel>& session) {
  if (session && session->sessionConfig)
    return session->sessionConfig->sessionFeatures.fileTransfer;
  return FileTransferPolicy::disabled;
}

bool uploadButtonEnabled(FileTransferPolicy policy, bool sessionPaused) {
  if (sessionPaused)
    return false;
  return policy == FileTransferPolicy::full || policy == FileTransferPolicy::pull;
}

double downloadTableMinHeight(std::size_t fileCount) {
  if (fileCount == 1)
    return 65;
  if (fileCount == 2)
    return 90;
  return 120;
}

std::string downloadTableSizeText(const std::optional<std::int64_t>& size) {
  return formatFileSize(size.value_or(0), true);
}

std::string blockedFileReasonText(const BlockFileReason& reason, const Localize& localize) {
  switch (reason.kind) {
    case BlockFileReason::Kind::sizeTooLarge:
      return replacingAll(localize("UploadErrorSize"), "{0}", formatFileSize(reason.limit, false));
    case BlockFileReason::Kind::fileNameLengthExceeded:
      return replacingAll(localize("UploadErrorNameLength"), "{0}", std::to_string(reason.limit));
    case BlockFileReason::Kind::extensionNotAllowed:
      return localize("UploadErrorType");
  }
  return localize("UploadErrorType");
}

std::string replacingAll(std::string text, std::string_view placeholder, std::string_view value) {
  if (placeholder.empty())
    return text;
  for (auto at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + value.size()))
    text.replace(at, placeholder.size(), value);
  return text;
}

}  // namespace orvanta
