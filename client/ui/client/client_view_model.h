#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "base/main_queue.h"
#include "client/control/events/client_events.h"
#include "client/control/events/client_model.h"
#include "client/framework/qt/view_model.h"

namespace orvanta {

// The view model of the client window's root view and of the views shown after a session or while the
// network is lost: the client loop's model, whether the screen could be recorded at launch, and the countdown
// before the client closes itself, as whole seconds for the text and tenths for a progress indicator.
//
// The countdown's tenths tick on the main queue every 0.1 s. Created, used and destroyed on the main thread.
class ClientViewModel : public ViewModelWithEvents<ClientUserEvent, ClientModel> {
  Q_OBJECT
  Q_PROPERTY(bool canRecordScreenOnLaunch READ canRecordScreenOnLaunch CONSTANT)
  Q_PROPERTY(bool autoClosing READ autoClosing NOTIFY autoCloseChanged)
  Q_PROPERTY(int autoCloseRemainingSeconds READ autoCloseRemainingSeconds NOTIFY autoCloseChanged)
  Q_PROPERTY(double autoCloseRemainingFine READ autoCloseRemainingFine NOTIFY autoCloseChanged)

 public:
  static constexpr std::chrono::milliseconds kFineInterval{100};

  struct Dependencies {
    MainQueue& mainQueue;
    // Whether the screen may be recorded now; empty: the screen platform's capture permission.
    std::function<bool()> screenRecordingGranted{};
    // Asks the system for the permission (at most once a process); empty: the screens' own request.
    std::function<void()> requestScreenRecording{};
  };

  ClientViewModel(std::shared_ptr<Services> services, Dependencies dependencies, QObject* parent = nullptr);
  ~ClientViewModel() override;

  bool canRecordScreenOnLaunch() const { return canRecordScreenOnLaunch_; }
  bool autoClosing() const { return autoClosing_; }
  // Whole seconds left; none before a countdown.
  std::optional<int> autoCloseRemainingDuration() const { return autoCloseRemainingDuration_; }
  // Seconds left in tenths; none before a countdown.
  std::optional<float> autoCloseRemainingDurationFine() const { return autoCloseRemainingDurationFine_; }
  int autoCloseFineDurationSteps() const { return autoCloseFineDurationSteps_; }
  bool autoCloseTimerRunning() const { return timer_ != nullptr; }

  // The property forms for the views: 0 while there is no value.
  int autoCloseRemainingSeconds() const { return autoCloseRemainingDuration_.value_or(0); }
  double autoCloseRemainingFine() const { return autoCloseRemainingDurationFine_.value_or(0.0f); }

  // The client loop counts down `seconds`: the whole seconds follow the loop, the tenths run on their own.
  virtual void startAutoCloseCountdown(int seconds);
  // A session ended with the session's configured countdown, when it has one.
  virtual void startConfiguredAutoClose();

 Q_SIGNALS:
  void autoCloseChanged();

 protected:
  void update(const ClientModel& model) override;

 private:
  // Which rule a tick follows: the loop's countdown only lowers the tenths; the configured one also derives
  // the whole seconds from them and never goes below 0.
  enum class TickRule { loopCountdown, configured };
  struct Timer {
    std::uint64_t id = 0;
    TickRule rule = TickRule::loopCountdown;
  };

  void startTimer(TickRule rule);
  void scheduleTick(std::uint64_t id);
  void tick(std::uint64_t id);
  void stopTimer();

  Dependencies deps_;
  bool canRecordScreenOnLaunch_ = false;
  bool autoClosing_ = false;
  std::optional<int> autoCloseRemainingDuration_;
  std::optional<float> autoCloseRemainingDurationFine_;
  std::unique_ptr<Timer> timer_;
  int autoCloseFineDurationSteps_ = 0;
  std::uint64_t nextTimerId_ = 1;
  // Ticks still queued when the view model goes away find this gone and do nothing.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orvanta
