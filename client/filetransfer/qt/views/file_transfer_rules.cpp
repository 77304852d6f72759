#include "client/filetransfer/qt/views/file_transfer_rules.h"

#include <optional>

#include "client/filetransfer/received_file_name.h"
#include "client/ui/filetransfer/file_transfer_view_rules.h"
#include "client/ui/foundation/window_sizer.h"

namespace orvanta {
namespace {

std::string localize(std::string_view key) {
  return qtTrId(std::string(key).c_str()).toStdString();
}

}  // namespace

double FileTransferRules::tableMinHeight(int fileCount) const {
  return downloadTableMinHeight(fileCount < 0 ? 0 : static_cast<std::size_t>(fileCount));
}

double FileTransferRules::tableMaxHeight() const {
  return kDownloadTableMaxHeight;
}

double FileTransferRules::dialogMaxHeight(double visibleHeight) const {
  return WindowSizer::defaultHeightFor(visibleHeight > 0 ? std::optional<double>(visibleHeight)
                                                         : std::nullopt);
}

double FileTransferRules::rowHeight(double fontScale) const {
  return fileRowHeight(fontScale);
}

double FileTransferRules::rowLineSpacing(double fontScale) const {
  return fileRowLineSpacing(fontScale);
}

double FileTransferRules::sizeBoxWidth(double fontScale) const {
  return fileRowSizeBoxWidth(fontScale);
}

QVariantList FileTransferRules::downloadDialogFiles(const std::vector<FileItem>& files) {
  QVariantList rows;
  for (const auto& file : files) {
    rows.append(QVariantMap{{"name", QString::fromStdString(ReceivedFileName::shown(file.name))},
                            {"sizeText", QString::fromStdString(downloadTableSizeText(file.size))}});
  }
  return rows;
}

QVariantList FileTransferRules::blockedFileRows(const std::vector<BlockedFileItem>& items) {
  QVariantList rows;
  for (const auto& item : items) {
    rows.append(
        QVariantMap{{"id", QString::fromStdString(item.id)},
                    {"name", QString::fromStdString(item.fileItem.name)},
                    {"reason", QString::fromStdString(blockedFileReasonText(item.reason, localize))}});
  }
  return rows;
}

}  // namespace orvanta
