#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

#include "base/main_queue.h"
#include "client/framework/services/services.h"
#include "client/ui/foundation/window_size_option.h"
#include "client/ui/session/qt/client_screen_model.h"
#include "client/ui/session/qt/notification_sheet_state.h"
#include "client/ui/session/qt/session_ended_view_model.h"
#include "client/ui/session/qt/session_screen_state.h"
#include "client/ui/session/qt/state_view_model.h"
#include "client/ui/statusbar/qt/session_navigation_view_model.h"
#include "client/ui/statusbar/qt/session_view_model.h"

namespace orvanta {

// Where the main window's views get their view models and the few things they do outside the loops. A view
// owns what it asks for here (`owner` is its item): a screen's view models go when the screen goes. The
// program makes one for the main window; tests make one over a registry of their own. Main thread.
class SessionViewModels final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The main window's owner makes it.")
  // Whether the application is the active one (its windows have the keyboard).
  Q_PROPERTY(bool applicationActive READ applicationActive NOTIFY applicationActiveChanged)

 public:
  struct Dependencies {
    std::shared_ptr<Services> services;
    MainQueue& mainQueue;
    // A screen appeared: its window size (none: keep) and whether the window may be resized. Empty: nothing.
    std::function<void(const WindowSizeOption&, bool resizable)> applyWindow{};
    // Whether the screen may be recorded now, for the client view models; empty: the platform's answer.
    std::function<bool()> screenRecordingGranted{};
    std::function<void()> requestScreenRecording{};
    // Opens a folder in the file manager; empty: the desktop's handler of file addresses.
    std::function<void(const QString& path)> openFolder{};
    // Raises the main window (and the newest request window above it) for a view that must not stay hidden
    // behind other programs. Empty: nothing.
    std::function<void()> revealMainWindow{};
  };

  explicit SessionViewModels(Dependencies dependencies, QObject* parent = nullptr);
  ~SessionViewModels() override;

  Q_INVOKABLE orvanta::ClientScreenModel* clientScreenModel(QObject* owner);
  Q_INVOKABLE orvanta::SessionEndedViewModel* sessionEndedViewModel(QObject* owner);
  Q_INVOKABLE orvanta::StateViewModel* stateViewModel(QObject* owner);
  // The session screen's reconnecting flag and window mode.
  Q_INVOKABLE orvanta::SessionScreenState* sessionScreenState(QObject* owner);
  // The session window's view model and the navigation's, over this factory's registry.
  Q_INVOKABLE orvanta::SessionViewModel* sessionViewModel(QObject* owner);
  Q_INVOKABLE orvanta::SessionNavigationViewModel* sessionNavigationViewModel(QObject* owner);
  // Whether the main window shows a notification sheet (a NotificationsViewModel inside).
  Q_INVOKABLE orvanta::NotificationSheetState* notificationSheetState(QObject* owner);
  // A FileTransferViewModel.
  Q_INVOKABLE QObject* fileTransferViewModel(QObject* owner);
  // The high-contrast ring over a sheet window's content, now and again while the sheet settles.
  Q_INVOKABLE void installSheetBorder(QObject* sheetWindow);
  // The sheet's size for its content's fitting size: {width, height}.
  Q_INVOKABLE QSizeF notificationSheetSize(double fittingWidth, double fittingHeight) const;

  // The received files of a file-transfer view model that are on disk (`revision` is its `count`, so a binding
  // follows the list).
  Q_INVOKABLE int downloadedFileCount(QObject* fileTransferViewModel, int revision = 0) const;

  // A screen named as ClientScreenModel.screen appeared: its requests to the window.
  Q_INVOKABLE void screenAppeared(const QString& screen);
  // Spoken by the screen reader (the accessibility service's announcement).
  Q_INVOKABLE void announce(const QString& text);
  // A view that must be seen came on screen: the main window comes to the front.
  Q_INVOKABLE void revealMainWindow();
  // Shows the folder received files are put in.
  Q_INVOKABLE void openDownloadFolder();
  // The address as the only, plain-text content of the clipboard.
  Q_INVOKABLE void copyToClipboard(const QString& text);

  const std::shared_ptr<Services>& services() const { return deps_.services; }
  bool applicationActive() const;

 Q_SIGNALS:
  void applicationActiveChanged();

 private:
  Dependencies deps_;
};

}  // namespace orvanta
