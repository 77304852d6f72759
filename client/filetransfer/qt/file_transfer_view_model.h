#pragma once

#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

#include "client/filetransfer/events/file_transfer_events.h"
#include "client/filetransfer/events/file_transfer_model.h"
#include "client/framework/qt/view_model.h"

namespace orvanta {

// What the transfer panel shows of the file-transfer loop: the files in transfer or done (never those waiting
// for the user's consent or refused), the received ones among them, and the user's requests back to the
// loop. When the list grows, the user's attention is drawn (the panel's owner says how). Main thread.
class FileTransferViewModel final : public ViewModelWithEvents<FileTransferUserEvent, FileTransferModel> {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY filesChanged)

 public:
  explicit FileTransferViewModel(std::shared_ptr<Services> services,
                                 std::function<void()> drawAttention = {},
                                 QObject* parent = nullptr);

  const std::vector<FileItem>& files() const { return files_; }
  int count() const { return static_cast<int>(files_.size()); }
  // The received files of the list that are still where they were put: computed on every read.
  std::vector<FileItem> downloadedFiles() const;

  // The rules behind the two lists.
  static std::vector<FileItem> visibleFiles(const FileTransferModel& model);
  static std::vector<FileItem> downloadedFiles(const std::vector<FileItem>& files);

  // The views' requests, by row.
  Q_INVOKABLE void downloadFile(int row);
  Q_INVOKABLE void retryUpload(int row);
  Q_INVOKABLE void cancelFileTransfer(int row);
  // Files picked in the open dialog or dropped on the panel; anything but a local file is left out.
  Q_INVOKABLE void uploadFilesFromURL(const QList<QUrl>& urls);

 Q_SIGNALS:
  void filesChanged();

 protected:
  void update(const FileTransferModel& model) override;

 private:
  const FileItem* row(int index) const;

  std::function<void()> drawAttention_;
  std::vector<FileItem> files_;
};

}  // namespace orvanta
