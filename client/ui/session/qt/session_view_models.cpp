#include "client/ui/session/qt/session_view_models.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMimeData>
#include <QQuickWindow>
#include <QUrl>

#include <utility>

#include "client/filetransfer/file_transfer_service.h"
#include "client/filetransfer/qt/file_transfer_view_model.h"
#include "client/logging/logging.h"
#include "client/ui/dialogs/accessibility_service.h"
#include "client/ui/dialogs/qt/notifications_view_model.h"
#include "client/ui/foundation/qt/ov_theme.h"
#include "client/ui/foundation/qt/rounded_window_shape.h"
#include "client/ui/foundation/qt/sheet_border_overlay.h"
#include "client/ui/session/qt/client_screen_model.h"
#include "client/ui/session/qt/session_ended_view_model.h"
#include "client/ui/session/qt/session_screen_state.h"
#include "client/ui/session/qt/state_view_model.h"

namespace orvanta {

namespace {

constexpr const char* kComponent = "SessionViews";

ClientScreenKind screenKindNamed(const QString& name) {
  for (auto kind : {ClientScreenKind::disconnected, ClientScreenKind::sessionEnded, ClientScreenKind::offline,
                    ClientScreenKind::initial, ClientScreenKind::prompt, ClientScreenKind::progress,
                    ClientScreenKind::consent, ClientScreenKind::defaultView, ClientScreenKind::session}) {
    if (name.toStdString() == screenName(kind))
      return kind;
  }
  return ClientScreenKind::defaultView;
}

}  // namespace

SessionViewModels::SessionViewModels(Dependencies dependencies, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies)) {
  if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    connect(application, &QGuiApplication::applicationStateChanged, this,
            &SessionViewModels::applicationActiveChanged);
}

bool SessionViewModels::applicationActive() const {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
         QGuiApplication::applicationState() == Qt::ApplicationActive;
}

SessionViewModels::~SessionViewModels() = default;

ClientScreenModel* SessionViewModels::clientScreenModel(QObject* owner) {
  auto viewModel = std::make_unique<ClientViewModel>(
      deps_.services, ClientViewModel::Dependencies{deps_.mainQueue, deps_.screenRecordingGranted,
                                                    deps_.requestScreenRecording});
  return new ClientScreenModel(std::move(viewModel), owner);
}

SessionEndedViewModel* SessionViewModels::sessionEndedViewModel(QObject* owner) {
  return new SessionEndedViewModel(deps_.services, owner);
}

StateViewModel* SessionViewModels::stateViewModel(QObject* owner) {
  return new StateViewModel(deps_.services, owner);
}

SessionScreenState* SessionViewModels::sessionScreenState(QObject* owner) {
  return new SessionScreenState(deps_.services, owner);
}

QObject* SessionViewModels::fileTransferViewModel(QObject* owner) {
  return new FileTransferViewModel(deps_.services, {}, owner);
}

SessionViewModel* SessionViewModels::sessionViewModel(QObject* owner) {
  return new SessionViewModel(deps_.services, owner);
}

SessionNavigationViewModel* SessionViewModels::sessionNavigationViewModel(QObject* owner) {
  return new SessionNavigationViewModel(deps_.services, owner);
}

NotificationSheetState* SessionViewModels::notificationSheetState(QObject* owner) {
  return new NotificationSheetState(std::make_unique<NotificationsViewModel>(deps_.services), owner);
}

void SessionViewModels::installSheetBorder(QObject* sheetWindow) {
  auto* window = qobject_cast<QQuickWindow*>(sheetWindow);
  if (!window)
    return;
  SheetBorderOverlay::install(window);
  SheetBorderOverlay::scheduleInstall(window);
  // A sheet showing a rounded dialog takes its shape: the see-through corners showed black on a desktop
  // without a compositor.
  followRoundedContentShape(*window);
}

QSizeF SessionViewModels::notificationSheetSize(double fittingWidth, double fittingHeight) const {
  const SheetSize size =
      orvanta::notificationSheetSize(fittingWidth, fittingHeight, OVTheme::shared().isHighContrast());
  return {size.width, size.height};
}

int SessionViewModels::downloadedFileCount(QObject* fileTransferViewModel, int) const {
  const auto* viewModel = qobject_cast<FileTransferViewModel*>(fileTransferViewModel);
  return viewModel ? static_cast<int>(viewModel->downloadedFiles().size()) : 0;
}

void SessionViewModels::screenAppeared(const QString& screen) {
  if (!deps_.applyWindow)
    return;
  const ClientScreenTraits traits = screenTraits(screenKindNamed(screen));
  deps_.applyWindow(traits.windowSize, traits.resizable);
}

void SessionViewModels::revealMainWindow() {
  if (deps_.revealMainWindow)
    deps_.revealMainWindow();
}

void SessionViewModels::announce(const QString& text) {
  auto accessibility = deps_.services ? deps_.services->accessibility() : nullptr;
  if (!accessibility) {
    Logging::shared().logger().debug(kComponent, "No accessibility service for an announcement");
    return;
  }
  accessibility->announce(text.toStdString(), AnnouncementKind::voiceOver);
}

void SessionViewModels::openDownloadFolder() {
  auto fileTransfer = deps_.services ? deps_.services->fileTransfer() : nullptr;
  if (!fileTransfer) {
    Logging::shared().logger().warning(kComponent,
                                       "No file-transfer service: the download folder is unknown");
    return;
  }
  const QString path = QString::fromStdString(fileTransfer->downloadDirectory().string());
  if (deps_.openFolder)
    deps_.openFolder(path);
  else
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void SessionViewModels::copyToClipboard(const QString& text) {
  // A new content replaces every earlier format.
  auto* data = new QMimeData;
  data->setText(text);
  QGuiApplication::clipboard()->setMimeData(data);
}

}  // namespace orvanta
