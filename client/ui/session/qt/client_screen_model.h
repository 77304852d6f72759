#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <memory>

#include "client/ui/client/client_view_model.h"
#include "client/ui/session/client_screens.h"

namespace orvanta {

// The client loop as the main window's screens read it: which screen the current client state shows (and in
// which branch of the view tree), the progress message, the session code, the auto-close countdown, and the
// user's two requests to the client loop. Wraps one ClientViewModel, made for the screen that owns this.
// Main thread.
class ClientScreenModel final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by SessionViewModels.")
  Q_PROPERTY(QString screen READ screen NOTIFY screenChanged)
  Q_PROPERTY(QString branch READ branch NOTIFY screenChanged)
  Q_PROPERTY(QString sessionPin READ sessionPin NOTIFY screenChanged)
  Q_PROPERTY(QString progressMessage READ progressMessage NOTIFY screenChanged)
  Q_PROPERTY(bool largestTextSize READ largestTextSize NOTIFY screenChanged)
  Q_PROPERTY(bool autoClosing READ autoClosing NOTIFY autoCloseChanged)
  // -1 while there is no value.
  Q_PROPERTY(int autoCloseRemainingDuration READ autoCloseRemainingDuration NOTIFY autoCloseChanged)
  Q_PROPERTY(
      double autoCloseRemainingDurationFine READ autoCloseRemainingDurationFine NOTIFY autoCloseChanged)

 public:
  ClientScreenModel(std::unique_ptr<ClientViewModel> viewModel, QObject* parent = nullptr);
  ~ClientScreenModel() override;

  QString screen() const;
  QString branch() const;
  QString sessionPin() const;
  QString progressMessage() const;
  bool largestTextSize() const { return choice_.largestTextSize; }
  bool autoClosing() const { return viewModel_->autoClosing(); }
  int autoCloseRemainingDuration() const;
  double autoCloseRemainingDurationFine() const;

  ClientViewModel& viewModel() { return *viewModel_; }

  // ClientUserEvent.close and ClientUserEvent.endSession, sent without waiting.
  Q_INVOKABLE void close();
  Q_INVOKABLE void endSession();

 Q_SIGNALS:
  void screenChanged();
  void autoCloseChanged();

 private:
  void apply();

  std::unique_ptr<ClientViewModel> viewModel_;
  ClientScreenChoice choice_;
  std::string pin_;
};

}  // namespace orvanta
