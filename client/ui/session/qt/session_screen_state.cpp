#include "client/ui/session/qt/session_screen_state.h"

#include <utility>

namespace orvanta {

SessionScreenState::SessionScreenState(std::shared_ptr<Services> services, QObject* parent)
    : QObject(parent),
      transport_(std::make_unique<TransportViewModel>(services)),
      session_(std::make_unique<ViewModel<SessionModel>>(services)) {
  // Both view models publish on the main thread.
  transport_->reconnectingPublisher()
      .sink([this](bool reconnecting) {
        if (reconnecting == reconnecting_)
          return;
        reconnecting_ = reconnecting;
        Q_EMIT reconnectingChanged();
      })
      .store(subscriptions_);
  auto applyMode = [this] {
    const auto mode = session_->dataModel().windowViewMode;
    if (mode == mode_)
      return;
    mode_ = mode;
    Q_EMIT windowViewModeChanged();
  };
  connect(session_.get(), &ViewModelBase::dataModelChanged, this, applyMode);
  applyMode();
}

SessionScreenState::~SessionScreenState() {
  subscriptions_.clear();
}

QString SessionScreenState::windowViewMode() const {
  const auto name = caseName(mode_);
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace orvanta
