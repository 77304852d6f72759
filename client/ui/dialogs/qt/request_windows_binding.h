#pragma once

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "client/ui/dialogs/permission_alert_rules.h"
#include "client/ui/dialogs/qt/request_view_model.h"
#include "client/ui/foundation/qt/qt_request_window_host.h"
#include "client/ui/foundation/request_window_manager.h"
#include "client/ui/foundation/request_windows.h"

class QQmlEngine;

namespace orvanta {

// Keeps one request window per non-modal question of the notifications loop: follows a RequestViewModel,
// opens and closes windows through the request-window manager, and sends each window's answer to the loop.
// Created by the main window's root view and kept as long as it lives. Main thread.
class RequestWindowsBinding final : public QObject {
  Q_OBJECT

 public:
  RequestWindowsBinding(std::shared_ptr<Services> services,
                        RequestWindows& requestWindows,
                        RequestWindowHost& host,
                        std::function<std::string(const std::string&)> localized,
                        QObject* parent = nullptr);

  // The user answered in a request window (the host calls this).
  void answer(const RequestAnswer& answer);

  RequestViewModel& viewModel() { return *viewModel_; }
  // The question a window was opened for; null when none is open for `id`.
  const AppNotification* shown(const std::string& id) const;
  const RequestWindowManager& manager() const { return manager_; }

 private:
  void apply();

  std::unique_ptr<RequestViewModel> viewModel_;
  RequestWindowManager manager_;
  // Every question a window was opened for, by id: the answer names the copy the window showed.
  std::map<std::string, AppNotification> shown_;
};

// The permission alert a request window shows for the request view's alert type (the dialogs' QML takes it
// as `alertType`, DialogRules.AlertType, numbered as PermissionAlertType).
PermissionAlertType permissionAlertTypeOf(RequestView::AlertType type);

// The request windows' content of the dialogs: Orvanta.Dialogs' RequestDialogView, which shows a permission
// request in the permission alert of its kind, a certificate warning in the certificate dialog and the
// file-transfer questions with the files `shown` finds on their notification. The program must import the
// Orvanta.Dialogs plugin.
QtRequestWindowHost::ContentSource requestDialogContent(
    std::function<const AppNotification*(const std::string& id)> shown = {});

// The program's request windows in one piece: their order above the main window, their Qt host showing the
// dialogs' content, and the binding to the notifications loop (the host's answers go to it). The window
// utility given should answer its newest request window with `requestWindows().newest()`. Main thread; made
// after the registry and the engine, dropped before them.
class RequestDialogWindows final {
 public:
  RequestDialogWindows(std::shared_ptr<Services> services,
                       QtWindowSystem& windows,
                       WindowUtility& utility,
                       QQmlEngine& engine,
                       std::function<std::string(const std::string&)> localized);

  RequestWindows& requestWindows() { return requestWindows_; }
  QtRequestWindowHost& host() { return host_; }
  RequestWindowsBinding& binding() { return binding_; }

 private:
  RequestWindows requestWindows_;
  QtRequestWindowHost host_;
  RequestWindowsBinding binding_;
};

}  // namespace orvanta
