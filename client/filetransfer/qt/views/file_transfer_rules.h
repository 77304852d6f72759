#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <vector>

#include "client/filetransfer/events/file_item.h"
#include "client/filetransfer/events/scan_files_result.h"

namespace orvanta {

// The file-transfer dialogs' rules for QML (`FileTransferRules`), and the rows the notifications host hands
// them: the offered files of a download request ({name, sizeText}) and the refused files of an upload
// ({id, name, reason}). Main thread.
class FileTransferRules : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  explicit FileTransferRules(QObject* parent = nullptr) : QObject(parent) {}

  Q_INVOKABLE double tableMinHeight(int fileCount) const;
  Q_INVOKABLE double tableMaxHeight() const;
  // The dialogs' highest height for a screen whose visible height is `visibleHeight` (0: unknown).
  Q_INVOKABLE double dialogMaxHeight(double visibleHeight) const;
  Q_INVOKABLE double rowHeight(double fontScale) const;
  Q_INVOKABLE double rowLineSpacing(double fontScale) const;
  Q_INVOKABLE double sizeBoxWidth(double fontScale) const;

  static QVariantList downloadDialogFiles(const std::vector<FileItem>& files);
  static QVariantList blockedFileRows(const std::vector<BlockedFileItem>& items);
};

}  // namespace orvanta
