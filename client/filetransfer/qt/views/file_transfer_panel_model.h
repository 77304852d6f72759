#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <QList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

#include "client/filetransfer/qt/file_transfer_view_model.h"
#include "client/framework/models/session_model.h"
#include "client/framework/models/state_model.h"
#include "client/framework/qt/view_model.h"

namespace orvanta {

// What the transfer panel (`FileTransferPanel`) shows and does, for QML: one row description per visible
// file (texts, progress, buttons), whether uploading is possible now, and the rows' and the panel's actions.
// Each panel makes its own (`FileTransferPanelModel {}`), all following the same loop. Main thread.
class FileTransferPanelModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // [{name, sizeKnown, sizeText, sizeAccessible, sender, statusText, statusDanger, progress (-1: none),
  //   isDownload, hasLocalFile, buttons: [{kind, symbol, tooltip, label, hint}]}]
  Q_PROPERTY(QVariantList files READ files NOTIFY filesChanged)
  Q_PROPERTY(int count READ count NOTIFY filesChanged)
  Q_PROPERTY(bool sessionPaused READ sessionPaused NOTIFY sessionChanged)
  Q_PROPERTY(bool uploadEnabled READ uploadEnabled NOTIFY sessionChanged)
  // Where the toolkit's file dialog opens: the user's home folder.
  Q_PROPERTY(QUrl homeFolder READ homeFolder CONSTANT)

 public:
  // On the view models' registry (view_model_registry.h), as QML makes it.
  explicit FileTransferPanelModel(QObject* parent = nullptr);
  FileTransferPanelModel(std::shared_ptr<Services> services, QObject* parent);
  ~FileTransferPanelModel() override;

  QVariantList files() const { return rows_; }
  int count() const { return static_cast<int>(rows_.size()); }
  bool sessionPaused() const;
  bool uploadEnabled() const;
  QUrl homeFolder() const;

  // The rows' buttons: start on a received file, start on a sent file, cancel.
  Q_INVOKABLE void downloadFile(int row);
  Q_INVOKABLE void retryUpload(int row);
  Q_INVOKABLE void cancelFileTransfer(int row);
  // Reveal and Open: only while the received copy is still there; otherwise the loop hears that it is gone
  // and the user is told.
  Q_INVOKABLE void reveal(int row);
  Q_INVOKABLE void open(int row);
  // The context menu and double click, which open without looking first.
  Q_INVOKABLE void revealUnchecked(int row);
  Q_INVOKABLE void openUnchecked(int row);
  // Files chosen in the file dialog (one request) or one dropped file (one request each); anything but
  // local files is left out.
  Q_INVOKABLE void uploadFilesFromURL(const QVariantList& urls);

  // The upload button: the user picks files (not folders), several at once, in the desktop's file chooser;
  // confirmed, they go as one request, cancelled, nothing is sent. Without a desktop chooser the panel shows
  // the toolkit's own file dialog (`fileDialogRequested`), whose choice comes back through
  // `uploadFilesFromURL`.
  Q_INVOKABLE void chooseFiles();
  // Shows a file chooser and hands the chosen files (none when cancelled, nothing when there is no chooser to
  // ask) to `done`, from any thread.
  using FileChooser = std::function<void(std::function<void(std::optional<QList<QUrl>>)> done)>;
  // Replaces the desktop's chooser (tests, or a program with a chooser of its own).
  void setFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }

  FileTransferViewModel& viewModel() { return *viewModel_; }

 Q_SIGNALS:
  void filesChanged();
  void sessionChanged();
  // The desktop has no file chooser to ask: the panel shows the toolkit's file dialog.
  void fileDialogRequested();

 private:
  void rebuildRows();
  const FileItem* file(int row) const;
  bool guard(const FileItem& item);

  std::shared_ptr<Services> services_;
  std::unique_ptr<FileTransferViewModel> viewModel_;
  std::unique_ptr<ViewModel<SessionModel>> session_;
  std::unique_ptr<ViewModel<StateModel>> state_;
  QVariantList rows_;
  FileChooser chooser_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orvanta
