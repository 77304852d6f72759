#pragma once

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "client/ui/dialogs/qt/request_view_model.h"
#include "client/ui/foundation/request_window_manager.h"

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
  const RequestWindowManager& manager() const { return manager_; }

 private:
  void apply();

  std::unique_ptr<RequestViewModel> viewModel_;
  RequestWindowManager manager_;
  // Every question a window was opened for, by id: the answer names the copy the window showed.
  std::map<std::string, AppNotification> shown_;
};

}  // namespace orvanta
