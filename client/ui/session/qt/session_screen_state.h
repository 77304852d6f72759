#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <memory>

#include "client/framework/models/session_model.h"
#include "client/framework/observe/cancellable.h"
#include "client/framework/qt/view_model.h"
#include "client/ui/transport/transport_view_model.h"

namespace orvanta {

// What the session screen itself shows: whether the session connection is being re-established (the screen
// dims) and the session window's mode (navigation with panes, or the transfer list alone). Owns the screen's
// TransportViewModel. Main thread.
class SessionScreenState final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by SessionViewModels.")
  Q_PROPERTY(bool reconnecting READ reconnecting NOTIFY reconnectingChanged)
  // "defaultViewMode" or "onlyFileTrasfer".
  Q_PROPERTY(QString windowViewMode READ windowViewMode NOTIFY windowViewModeChanged)

 public:
  SessionScreenState(std::shared_ptr<Services> services, QObject* parent = nullptr);
  ~SessionScreenState() override;

  bool reconnecting() const { return reconnecting_; }
  QString windowViewMode() const;

 Q_SIGNALS:
  void reconnectingChanged();
  void windowViewModeChanged();

 private:
  std::unique_ptr<TransportViewModel> transport_;
  std::unique_ptr<ViewModel<SessionModel>> session_;
  bool reconnecting_ = false;
  SessionWindowViewMode mode_ = SessionWindowViewMode::defaultViewMode;
  CancellableSet subscriptions_;
};

}  // namespace orvanta
