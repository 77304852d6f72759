#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/filetransfer/events/file_item.h"
#include "client/filetransfer/events/scan_files_result.h"
#include "client/framework/models/session_model.h"
#include "client/framework/models/support_config.h"
#include "client/framework/text/format_file_size.h"

// What the file-transfer views show and allow, free of any toolkit: file sizes, a row's texts and buttons by
// the state of its transfer, the upload button, and the sizes and texts of the download and blocked-files
// dialogs.
namespace orvanta {

using Localize = std::function<std::string(std::string_view key)>;

// The size column of a row: the total, or while bytes move "<done> <of> <total>" with the amount done from the
// fraction (kept within 0...1; a fraction that is not a number counts as 0).
std::string fileRowSizeText(std::int64_t size, const FileItemStatus& status, const Localize& localize);

// "<From>: <name>".
std::string fileRowSenderText(std::string_view uploaderName, const Localize& localize);

// The row's status text and whether it is drawn as a danger (failures); none for states without text.
struct FileRowStatusText {
  std::string text;
  bool danger = false;
  bool operator==(const FileRowStatusText&) const = default;
};
std::optional<FileRowStatusText> fileRowStatusText(const FileItemStatus& status, const Localize& localize);

// The round buttons a row offers, left to right, and what each shows and says.
enum class FileRowButton { startDownload, startUpload, cancel, reveal, open };
std::vector<FileRowButton> fileRowButtons(const FileItem& file);
struct FileRowButtonLook {
  std::string symbol;
  std::string tooltipKey;
  std::string labelKey;  // empty: the generic "FileTransferActionButton"
  std::string hintKey;
  bool operator==(const FileRowButtonLook&) const = default;
};
FileRowButtonLook fileRowButtonLook(FileRowButton button, const FileItemStatus& status);
std::string_view fileRowButtonName(FileRowButton button);

// Row geometry at a font scale: height 60 up to scale 1, 40 more per unit above; the spacing of the text
// column; the width of the size box.
double fileRowHeight(double fontScale);
double fileRowLineSpacing(double fontScale);
double fileRowSizeBoxWidth(double fontScale);

// The session's file-transfer policy (disabled without a configuration) and whether the upload button works.
FileTransferPolicy sessionFileTransferPolicy(const std::optional<SessionModel>& session);
bool uploadButtonEnabled(FileTransferPolicy policy, bool sessionPaused);

// The download dialog's table: at least 65 high for one file, 90 for two, 120 otherwise; at most 300.
double downloadTableMinHeight(std::size_t fileCount);
inline constexpr double kDownloadTableMaxHeight = 300;
// The size column of that table: the file's size (0 when unknown) in its one unit, zero-padded.
std::string downloadTableSizeText(const std::optional<std::int64_t>& size);

// Why a file was refused, with its limit written in: "{0}" of the text replaced everywhere.
std::string blockedFileReasonText(const BlockFileReason& reason, const Localize& localize);

// Every occurrence of `placeholder` in `text` replaced by `value`.
std::string replacingAll(std::string text, std::string_view placeholder, std::string_view value);

}  // namespace orvanta
