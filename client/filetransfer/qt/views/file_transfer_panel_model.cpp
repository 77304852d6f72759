#include "client/filetransfer/qt/views/file_transfer_panel_model.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>
#include <QWindow>

#include "client/filetransfer/file_transfer_service.h"
#include "client/filetransfer/qt/views/portal_file_chooser.h"
#include "client/filetransfer/received_file_name.h"
#include "client/framework/qt/qt_main_queue.h"
#include "client/framework/registry/view_model_registry.h"
#include "client/framework/services/data_model_service.h"
#include "client/logging/logging.h"
#include "client/notifications/notifications_events.h"
#include "client/ui/filetransfer/file_transfer_view_rules.h"
#include "platform/ipc/shared_session_bus.h"

namespace orvanta {
namespace {

std::string fileTransferPanelModelLocalize(std::string_view key) {
  return qtTrId(std::string(key).c_str()).toStdString();
}

QString qs(const std::string& text) {
  return QString::fromStdString(text);
}

QString translated(std::string_view key) {
  return key.empty() ? QString() : qtTrId(std::string(key).c_str());
}

bool isOwnWindow(const QWindow* window) {
  return !window->transientParent() && !window->flags().testFlag(Qt::Popup) &&
         !window->flags().testFlag(Qt::ToolTip);
}

// The separate file-transfer window, known by its title (the text of "ButtonShowDownloads").
QWindow* fileTransferWindow() {
  const QString title = qtTrId("ButtonShowDownloads");
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (isOwnWindow(window) && window->title() == title)
      return window;
  }
  return nullptr;
}

QWindow* mainWindow() {
  const QWindow* transfers = fileTransferWindow();
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (isOwnWindow(window) && window != transfers)
      return window;
  }
  return nullptr;
}

void bringToFront(QWindow* window) {
  window->setWindowState(Qt::WindowNoState);
  window->show();
  window->raise();
  window->requestActivate();
}

// New files in the list: while the application is in the background its window asks for attention (the
// urgency hint); an open file-transfer window comes forward, else a main window that should be shown but is
// hidden or minimised.
std::function<void()> drawAttention(std::weak_ptr<Services> weakServices) {
  return [weakServices] {
    QWindow* window = mainWindow();
    QWindow* transfers = fileTransferWindow();
    if (QGuiApplication::applicationState() != Qt::ApplicationActive) {
      if (QWindow* alerted = window ? window : transfers)
        alerted->alert(0);
    }
    if (transfers && transfers->isVisible()) {
      bringToFront(transfers);
      return;
    }
    if (!window)
      return;
    std::optional<ApplicationModel> application;
    if (auto services = weakServices.lock())
      if (auto models = services->dataModel())
        application = models->applicationModel();
    if (!application || application->uiState != ApplicationModel::UIState::visibile)
      return;
    if (!window->isVisible() || window->windowState() == Qt::WindowMinimized)
      bringToFront(window);
  };
}

QUrl fileUrl(const FileItem& item) {
  return QUrl::fromLocalFile(QString::fromStdString(item.localFilePath->string()));
}

// The desktop has no portable "select this file" request: the folder that holds it is opened.
void revealInFileManager(const FileItem& item) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(fileUrl(item).toLocalFile()).absolutePath()));
}

}  // namespace

FileTransferPanelModel::FileTransferPanelModel(QObject* parent)
    : FileTransferPanelModel(view_model_registry::current(), parent) {}

FileTransferPanelModel::FileTransferPanelModel(std::shared_ptr<Services> services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
  viewModel_ = std::make_unique<FileTransferViewModel>(services_, drawAttention(services_));
  session_ = std::make_unique<ViewModel<SessionModel>>(services_);
  state_ = std::make_unique<ViewModel<StateModel>>(services_);
  connect(viewModel_.get(), &FileTransferViewModel::filesChanged, this, &FileTransferPanelModel::rebuildRows);
  connect(session_.get(), &ViewModelBase::dataModelChanged, this, &FileTransferPanelModel::sessionChanged);
  connect(state_.get(), &ViewModelBase::dataModelChanged, this, &FileTransferPanelModel::sessionChanged);
  rebuildRows();
}

FileTransferPanelModel::~FileTransferPanelModel() = default;

bool FileTransferPanelModel::sessionPaused() const {
  return state_->dataModel().streamPaused;
}

bool FileTransferPanelModel::uploadEnabled() const {
  return uploadButtonEnabled(sessionFileTransferPolicy(session_->dataModel()), sessionPaused());
}

void FileTransferPanelModel::rebuildRows() {
  QVariantList rows;
  for (const auto& item : viewModel_->files()) {
    QVariantList buttons;
    for (auto button : fileRowButtons(item)) {
      const auto look = fileRowButtonLook(button, item.status);
      buttons.append(QVariantMap{{"kind", qs(std::string(fileRowButtonName(button)))},
                                 {"symbol", qs(look.symbol)},
                                 {"tooltip", translated(look.tooltipKey)},
                                 {"label", look.labelKey.empty() ? translated("FileTransferActionButton")
                                                                 : translated(look.labelKey)},
                                 {"hint", translated(look.hintKey)}});
    }
    const auto status = fileRowStatusText(item.status, fileTransferPanelModelLocalize);
    const bool progress = item.status.kind == FileItemStatus::Kind::progress;
    rows.append(QVariantMap{
        // A technician's name reaches the screen only in the shown form, which cannot read as another.
        {"name", qs(ReceivedFileName::shown(item.name))},
        {"sizeKnown", item.size.has_value()},
        {"sizeText", item.size ? qs(fileRowSizeText(*item.size, item.status, fileTransferPanelModelLocalize))
                               : QString()},
        {"sizeAccessible", item.size ? qs(formatFileSize(*item.size, true)) : QString()},
        {"sender", qs(fileRowSenderText(item.uploader.name, fileTransferPanelModelLocalize))},
        {"statusText", status ? qs(status->text) : QString()},
        {"statusDanger", status && status->danger},
        {"progress", progress ? std::clamp(item.status.progress, 0.0, 1.0) : -1.0},
        {"isDownload", item.type == FileItem::FileType::download},
        {"hasLocalFile", item.localFilePath.has_value()},
        {"buttons", buttons},
    });
  }
  rows_ = std::move(rows);
  Q_EMIT filesChanged();
}

const FileItem* FileTransferPanelModel::file(int row) const {
  const auto& files = viewModel_->files();
  if (row < 0 || static_cast<std::size_t>(row) >= files.size())
    return nullptr;
  return &files[static_cast<std::size_t>(row)];
}

void FileTransferPanelModel::downloadFile(int row) {
  viewModel_->downloadFile(row);
}

void FileTransferPanelModel::retryUpload(int row) {
  viewModel_->retryUpload(row);
}

void FileTransferPanelModel::cancelFileTransfer(int row) {
  viewModel_->cancelFileTransfer(row);
}

bool FileTransferPanelModel::guard(const FileItem& item) {
  auto service = services_ ? services_->fileTransfer() : nullptr;
  if (service && item.localFilePath && service->localFileExists(item))
    return true;
  if (service)
    service->checkFileExists(item);
  auto controller = services_ ? services_->controller() : nullptr;
  if (auto dispatch = controller ? controller->eventDispatch() : nullptr) {
    dispatch->send(NotificationsExternalEvent{NotificationsExternalEvent::Confirm{
        fileTransferPanelModelLocalize("fileDoesNotExist"),
        NotificationsExternalEvent::NotificationType::information, [] {}}});
  }
  return false;
}

void FileTransferPanelModel::reveal(int row) {
  if (const FileItem* item = file(row); item && guard(*item))
    revealInFileManager(*item);
}

void FileTransferPanelModel::open(int row) {
  if (const FileItem* item = file(row); item && guard(*item))
    QDesktopServices::openUrl(fileUrl(*item));
}

void FileTransferPanelModel::revealUnchecked(int row) {
  if (const FileItem* item = file(row); item && item->localFilePath)
    revealInFileManager(*item);
}

void FileTransferPanelModel::openUnchecked(int row) {
  if (const FileItem* item = file(row); item && item->localFilePath)
    QDesktopServices::openUrl(fileUrl(*item));
}

void FileTransferPanelModel::chooseFiles() {
  if (!chooser_) {
    chooser_ = [](std::function<void(std::optional<QList<QUrl>>)> done) {
      auto chooser = std::make_shared<PortalFileChooser>(platform::ipc::sharedSessionBus());
      chooser->chooseFiles(qtTrId("ButtonUploadFiles").toStdString(),
                           [chooser, done = std::move(done)](std::optional<std::vector<std::string>> uris) {
                             if (!uris) {
                               done(std::nullopt);
                               return;
                             }
                             QList<QUrl> urls;
                             for (const auto& uri : *uris)
                               urls.append(QUrl(QString::fromStdString(uri)));
                             done(urls);
                           });
    };
  }
  chooser_([alive = std::weak_ptr<bool>(alive_), this](std::optional<QList<QUrl>> urls) {
    QtMainQueue::shared().post([alive, this, urls = std::move(urls)] {
      if (!alive.lock())
        return;
      if (!urls) {
        Logging::shared().logger().info("File Transfer Service",
                                        "No desktop file chooser: the toolkit's file dialog is shown.");
        Q_EMIT fileDialogRequested();
        return;
      }
      if (!urls->isEmpty())
        viewModel_->uploadFilesFromURL(*urls);
    });
  });
}

QUrl FileTransferPanelModel::homeFolder() const {
  return QUrl::fromLocalFile(QDir::homePath());
}

void FileTransferPanelModel::uploadFilesFromURL(const QVariantList& urls) {
  QList<QUrl> list;
  for (const auto& value : urls)
    list.append(value.toUrl());
  viewModel_->uploadFilesFromURL(list);
}

}  // namespace orvanta
