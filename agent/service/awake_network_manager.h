#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "agent/service/wake_jobs.h"
#include "base/executor.h"
#include "base/repeating_timer.h"
#include "base/scheduler.h"
#include "base/thread_dispatch_queue.h"
#include "base/timer_handle.h"
#include "platform/awake/power_events.h"
#include "platform/awake/sleep_inhibitor.h"
#include "platform/awake/udp_listener.h"

namespace platform::ipc {
class Bus;
}

namespace tarsel {

// Watches the machine's sleep, wake and screen lock for the agent. Waking and unlocking ask the agent loop to
// reopen a dropped socket at once. A 5 s heartbeat notices that the machine was asleep (the suspended time
// grew by more than 30 s), then starts a fresh wake-on-LAN listener and opens a 300 s window in which the
// agent's wake string, from one of our subnets, turns the display on and keeps the machine and its display
// awake for 300 s (once per window).
//
// Threads: every notification, the heartbeat and every datagram are handed to `queue` (one serial queue) and
// handled there; the callbacks run there. Setters and queries may be called from any thread.
class AwakeNetworkManager final : public std::enable_shared_from_this<AwakeNetworkManager> {
 public:
  static constexpr double kHeartbeatSeconds = 5.0;
  static constexpr double kSleepThresholdSeconds = 30.0;
  static constexpr double kScreenWakeIntervalSeconds = 300.0;

  struct Options {
    std::shared_ptr<orvanta::Scheduler> scheduler;
    // Serial; empty: a queue of the manager's own.
    orvanta::Executor queue;
    // Seconds spent suspended since boot (platform::awake::suspendedSeconds).
    std::function<double()> suspendedSeconds;
    WakeSettings settings;
    std::function<bool(const std::string& address)> inLocalSubnet;
    std::shared_ptr<platform::awake::SleepInhibitor> sleepInhibitor;
    // The display wake and hold; none: the flow only keeps the machine awake.
    std::shared_ptr<platform::awake::DisplayWake> displayWake;
    // The "[WOL] HH:mm:ss message" lines (standard output by default).
    std::function<void(std::string_view)> print;
  };

  explicit AwakeNetworkManager(Options options);
  ~AwakeNetworkManager();
  AwakeNetworkManager(const AwakeNetworkManager&) = delete;
  AwakeNetworkManager& operator=(const AwakeNetworkManager&) = delete;

  void setSleepCallback(std::function<void()> callback);
  void setWakeCallback(std::function<void()> callback);
  void setLockCallback(std::function<void()> callback);
  void setUnlockCallback(std::function<void()> callback);
  void setShouldAttemptSocketReconnect(std::function<bool()> callback);

  // Installs the bus observers (either bus may be null) and starts the heartbeat. Once.
  void startObserving(std::shared_ptr<platform::ipc::Bus> systemBus,
                      std::shared_ptr<platform::ipc::Bus> sessionBus);

  // Entry points, each handed to the queue.
  void checkAwake();
  void onWakeNote();
  void onSleepNote();
  void onScreenLocked();
  void onScreenUnlocked();

  bool systemIsJustAwaken() const;
  bool wolSignalReceived() const;
  bool hasListener() const;
  // The listener's port, 0 without one.
  uint16_t listenerPort() const;

  // "[WOL] HH:mm:ss message" on standard output (or `print`).
  void wolLog(std::string_view message) const;

 private:
  void post(std::function<void()> work);
  void runCheckAwake();
  void restartListener();
  void handleDatagram(const std::string& data, const std::string& from);
  void startWakeOnLanFlow();
  void reconnectIfNeeded(std::string_view trace, std::function<void()> callback);
  double bootNow() const;

  Options options_;
  // Tasks of the own queue hold the manager by pointer: the destructor stops the queue first.
  std::shared_ptr<orvanta::ThreadDispatchQueue> ownQueue_;

  mutable std::mutex mutex_;
  std::function<void()> sleepCallback_;
  std::function<void()> wakeCallback_;
  std::function<void()> lockCallback_;
  std::function<void()> unlockCallback_;
  std::function<bool()> shouldAttemptSocketReconnect_;
  double lastSuspended_ = 0;
  double justAwakenUntil_ = -1;  // boot-time seconds; the window is open before it
  bool wolSignalReceived_ = false;
  std::unique_ptr<platform::awake::UdpListener> listener_;
  std::unique_ptr<platform::awake::PowerEventWatch> watch_;
  std::shared_ptr<orvanta::RepeatingTimer> heartbeat_;
  std::unique_ptr<platform::awake::AwakeHold> displayHold_;
  std::unique_ptr<platform::awake::AwakeHold> sleepHold_;
  orvanta::TimerHandle holdsRelease_;
};

}  // namespace tarsel
