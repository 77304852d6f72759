#include "client/ui/client/client_view_model.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "client/framework/screens/ov_screen_platform.h"
#include "client/framework/screens/screens.h"
#include "client/framework/services/data_model_service.h"
#include "platform/x11/capture_permission.h"

namespace orvanta {

namespace {

bool platformScreenRecordingGranted() {
  const auto platform = OVScreenPlatform::current();
  return platform && platform->permission && platform->permission->granted();
}

}  // namespace

ClientViewModel::ClientViewModel(std::shared_ptr<Services> services,
                                 Dependencies dependencies,
                                 QObject* parent)
    : ViewModelWithEvents(std::move(services), parent), deps_(std::move(dependencies)) {
  canRecordScreenOnLaunch_ =
      deps_.screenRecordingGranted ? deps_.screenRecordingGranted() : platformScreenRecordingGranted();
  if (!canRecordScreenOnLaunch_) {
    if (deps_.requestScreenRecording)
      deps_.requestScreenRecording();
    else
      OVUtil::requestScreenRecordingPermission();
  }
}

ClientViewModel::~ClientViewModel() {
  stopTimer();
}

void ClientViewModel::update(const ClientModel& model) {
  setDataModel(model);
  using Kind = ClientModel::ClientState::Kind;
  switch (model.state.kind()) {
    case Kind::autoclosing:
      startAutoCloseCountdown(model.state.timeRemaining());
      break;
    case Kind::sessionEnded:
      if (model.state.autoClose()) {
        startConfiguredAutoClose();
      } else if (autoClosing_) {
        autoClosing_ = false;
        Q_EMIT autoCloseChanged();
      }
      break;
    default:
      break;
  }
}

void ClientViewModel::startAutoCloseCountdown(int seconds) {
  autoClosing_ = true;
  autoCloseRemainingDuration_ = seconds;
  // A countdown that runs goes on: the loop only moves the whole seconds.
  if (!autoCloseRemainingDurationFine_) {
    autoCloseRemainingDurationFine_ = static_cast<float>(seconds);
    autoCloseFineDurationSteps_ = seconds * 10;
    startTimer(TickRule::loopCountdown);
  }
  Q_EMIT autoCloseChanged();
}

void ClientViewModel::startConfiguredAutoClose() {
  if (timer_)
    return;
  std::int64_t duration = 0;
  auto dataModel = services() ? services()->dataModel() : nullptr;
  if (const auto session = dataModel ? dataModel->sessionModel() : std::nullopt;
      session && session->sessionData) {
    if (const auto& config = session->sessionData->config; config && config->sessionfeatures)
      duration = config->sessionfeatures->auto_close_duration;
  }
  // Longer than a day is not a countdown anybody watches; it also keeps the tenths within an int.
  if (duration <= 0 || duration > 86400) {
    autoClosing_ = false;
    Q_EMIT autoCloseChanged();
    return;
  }
  const int seconds = static_cast<int>(duration);
  autoClosing_ = true;
  autoCloseRemainingDuration_ = seconds;
  autoCloseRemainingDurationFine_ = static_cast<float>(seconds);
  autoCloseFineDurationSteps_ = seconds * 10;
  startTimer(TickRule::configured);
  Q_EMIT autoCloseChanged();
}

void ClientViewModel::startTimer(TickRule rule) {
  stopTimer();
  if (autoCloseFineDurationSteps_ <= 0)
    return;
  timer_ = std::make_unique<Timer>(Timer{nextTimerId_++, rule});
  scheduleTick(timer_->id);
}

void ClientViewModel::scheduleTick(std::uint64_t id) {
  deps_.mainQueue.postAfter(kFineInterval, [this, alive = std::weak_ptr<bool>(alive_), id] {
    if (!alive.expired())
      tick(id);
  });
}

void ClientViewModel::tick(std::uint64_t id) {
  if (!timer_ || timer_->id != id)
    return;
  --autoCloseFineDurationSteps_;
  // The tenths follow the steps rather than subtracting 0.1 again and again: repeated float steps drift, and
  // 4.0000005 would show as 5 whole seconds.
  const float fine = static_cast<float>(autoCloseFineDurationSteps_) / 10.0f;
  if (timer_->rule == TickRule::configured) {
    autoCloseRemainingDurationFine_ = std::max(fine, 0.0f);
    autoCloseRemainingDuration_ = static_cast<int>(std::ceil(*autoCloseRemainingDurationFine_));
  } else {
    autoCloseRemainingDurationFine_ = fine;
  }
  if (autoCloseFineDurationSteps_ < 1)
    stopTimer();
  else
    scheduleTick(id);
  Q_EMIT autoCloseChanged();
}

void ClientViewModel::stopTimer() {
  timer_.reset();
}

}  // namespace orvanta
