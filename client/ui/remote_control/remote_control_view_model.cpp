#include "client/ui/remote_control/remote_control_view_model.h"

#include <QTimer>

#include <utility>

namespace orvanta {

RemoteControlViewModel::RemoteControlViewModel(std::shared_ptr<Services> services,
                                               bool startPolling,
                                               std::function<bool()> inputTrusted,
                                               QObject* parent)
    : ViewModelWithEvents(std::move(services), parent), inputTrusted_(std::move(inputTrusted)) {
  if (!inputTrusted_)
    inputTrusted_ = [] { return true; };
  if (startPolling)
    this->startPolling();
  else
    refreshAccessibilityStatus();
}

RemoteControlViewModel::~RemoteControlViewModel() = default;

void RemoteControlViewModel::update(const RemoteControlModel& model) {
  setDataModel(model);
  const bool on = model.isOn();
  if (on != isRemoteControlOn_) {
    isRemoteControlOn_ = on;
    Q_EMIT remoteControlOnChanged();
  }
}

void RemoteControlViewModel::openAccessibilitySettings() {
  send(RemoteControlUserEvent{RemoteControlUserEvent::OpenAccessibilitySettings{}});
}

void RemoteControlViewModel::refreshAccessibilityStatus() {
  const bool trusted = inputTrusted_();
  if (trusted != isAccessibilityOn_) {
    isAccessibilityOn_ = trusted;
    Q_EMIT accessibilityOnChanged();
  }
}

void RemoteControlViewModel::startPolling() {
  if (timer_)
    return;
  timer_ = new QTimer(this);
  timer_->setInterval(kPollingIntervalMilliseconds);
  connect(timer_, &QTimer::timeout, this, &RemoteControlViewModel::refreshAccessibilityStatus);
  // Started from the main thread's event loop, as the views that make the view model expect, then asked once
  // at once.
  QTimer::singleShot(0, this, [this] {
    timer_->start();
    refreshAccessibilityStatus();
  });
}

bool RemoteControlViewModel::isPolling() const {
  return timer_ && timer_->isActive();
}

}  // namespace orvanta
