#include "agent/service/awake_network_manager.h"

#include <time.h>

#include <array>
#include <cstdio>
#include <utility>

#include "base/thread_dispatch_queue.h"
#include "platform/awake/suspend_clock.h"

namespace tarsel {

AwakeNetworkManager::AwakeNetworkManager(Options options) : options_(std::move(options)) {
  if (!options_.scheduler)
    options_.scheduler = orvanta::Scheduler::system();
  if (!options_.queue) {
    ownQueue_ = std::make_shared<orvanta::ThreadDispatchQueue>("AwakeNetworkManager");
  }
  if (!options_.suspendedSeconds)
    options_.suspendedSeconds = &platform::awake::suspendedSeconds;
  if (!options_.inLocalSubnet)
    options_.inLocalSubnet = &OVAwake::inLocalSubnet;
  lastSuspended_ = options_.suspendedSeconds();
}

AwakeNetworkManager::~AwakeNetworkManager() {
  if (ownQueue_)
    ownQueue_->stop();
  std::unique_ptr<platform::awake::UdpListener> listener;
  std::unique_ptr<platform::awake::PowerEventWatch> watch;
  std::shared_ptr<orvanta::RepeatingTimer> heartbeat;
  {
    std::lock_guard guard(mutex_);
    listener = std::move(listener_);
    watch = std::move(watch_);
    heartbeat = std::move(heartbeat_);
    holdsRelease_.cancel();
  }
  if (heartbeat)
    heartbeat->cancel();
  watch.reset();
  listener.reset();
}

void AwakeNetworkManager::setSleepCallback(std::function<void()> callback) {
  std::lock_guard guard(mutex_);
  sleepCallback_ = std::move(callback);
}
void AwakeNetworkManager::setWakeCallback(std::function<void()> callback) {
  std::lock_guard guard(mutex_);
  wakeCallback_ = std::move(callback);
}
void AwakeNetworkManager::setLockCallback(std::function<void()> callback) {
  std::lock_guard guard(mutex_);
  lockCallback_ = std::move(callback);
}
void AwakeNetworkManager::setUnlockCallback(std::function<void()> callback) {
  std::lock_guard guard(mutex_);
  unlockCallback_ = std::move(callback);
}
void AwakeNetworkManager::setShouldAttemptSocketReconnect(std::function<bool()> callback) {
  std::lock_guard guard(mutex_);
  shouldAttemptSocketReconnect_ = std::move(callback);
}

void AwakeNetworkManager::post(std::function<void()> work) {
  if (ownQueue_) {
    ownQueue_->async(std::move(work));
    return;
  }
  std::weak_ptr<AwakeNetworkManager> weak = weak_from_this();
  options_.queue([weak, work = std::move(work)] {
    if (auto self = weak.lock())
      work();
  });
}

double AwakeNetworkManager::bootNow() const {
  const auto now = std::chrono::duration<double>(options_.scheduler->now().time_since_epoch()).count();
  return now + options_.suspendedSeconds();
}

void AwakeNetworkManager::wolLog(std::string_view message) const {
  const time_t now = ::time(nullptr);
  tm local{};
  ::localtime_r(&now, &local);
  std::array<char, 16> clock{};
  std::strftime(clock.data(), clock.size(), "%H:%M:%S", &local);
  const std::string line = "[WOL] " + std::string(clock.data()) + " " + std::string(message);
  if (options_.print) {
    options_.print(line);
    return;
  }
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

void AwakeNetworkManager::startObserving(std::shared_ptr<platform::ipc::Bus> systemBus,
                                         std::shared_ptr<platform::ipc::Bus> sessionBus) {
  std::weak_ptr<AwakeNetworkManager> weak = weak_from_this();
  const auto entry = [weak](void (AwakeNetworkManager::*note)()) {
    return [weak, note] {
      if (auto self = weak.lock())
        ((*self).*note)();
    };
  };
  platform::awake::PowerEventHandlers handlers;
  handlers.willSleep = entry(&AwakeNetworkManager::onSleepNote);
  handlers.didWake = entry(&AwakeNetworkManager::onWakeNote);
  handlers.screenLocked = entry(&AwakeNetworkManager::onScreenLocked);
  handlers.screenUnlocked = entry(&AwakeNetworkManager::onScreenUnlocked);
  auto watch =
      platform::awake::watchPowerEvents(std::move(systemBus), std::move(sessionBus), std::move(handlers));
  auto heartbeat = orvanta::RepeatingTimer::start(options_.scheduler,
                                                  std::chrono::duration_cast<orvanta::Scheduler::Duration>(
                                                      std::chrono::duration<double>(kHeartbeatSeconds)),
                                                  entry(&AwakeNetworkManager::checkAwake));
  std::lock_guard guard(mutex_);
  watch_ = std::move(watch);
  heartbeat_ = std::move(heartbeat);
}

void AwakeNetworkManager::checkAwake() {
  post([this] { runCheckAwake(); });
}

void AwakeNetworkManager::runCheckAwake() {
  const double suspended = options_.suspendedSeconds();
  double last = 0;
  {
    std::lock_guard guard(mutex_);
    last = std::exchange(lastSuspended_, suspended);
  }
  if (suspended - last <= kSleepThresholdSeconds)
    return;
  wolLog("Time since last awake > threshold");
  // The window opens before the listener is there: whoever sees the listener sees the window open (and a
  // later clock's advance then closes it).
  {
    std::lock_guard guard(mutex_);
    justAwakenUntil_ = bootNow() + kScreenWakeIntervalSeconds;
  }
  restartListener();
}

void AwakeNetworkManager::restartListener() {
  std::unique_ptr<platform::awake::UdpListener> previous;
  {
    std::lock_guard guard(mutex_);
    previous = std::move(listener_);
  }
  if (previous) {
    wolLog("Cancel existing UDP Listener");
    previous.reset();
  }
  std::weak_ptr<AwakeNetworkManager> weak = weak_from_this();
  auto listener = platform::awake::UdpListener::start(
      options_.settings.wakeStringPort, [weak](const std::string& data, const std::string& from) {
        if (auto self = weak.lock())
          self->post([self = self.get(), data, from] { self->handleDatagram(data, from); });
      });
  if (!listener) {
    wolLog("exception upon creating listener: " + listener.error().message);
    return;
  }
  const auto port = (*listener)->port();
  {
    std::lock_guard guard(mutex_);
    listener_ = *std::move(listener);
  }
  wolLog("Starting WOL UDP listener on port: " + std::to_string(port));
}

void AwakeNetworkManager::handleDatagram(const std::string& data, const std::string& from) {
  // Only machines of our own networks may wake this one.
  if (!options_.inLocalSubnet(from))
    return;
  if (data != options_.settings.wakeString)
    return;
  bool start = false;
  {
    std::lock_guard guard(mutex_);
    wolSignalReceived_ = true;
    if (bootNow() < justAwakenUntil_) {
      justAwakenUntil_ = -1;
      start = true;
    }
  }
  if (!start)
    return;
  wolLog("WOL Signal Received");
  startWakeOnLanFlow();
}

void AwakeNetworkManager::startWakeOnLanFlow() {
  wolLog("Starting Wake On LAN flow");
  wolLog("Waking up the display");
  std::unique_ptr<platform::awake::AwakeHold> displayHold;
  if (options_.displayWake)
    options_.displayWake->wakeDisplay();
  wolLog("Calling disableScreenSleep to extend the connection time");
  if (options_.displayWake)
    displayHold = options_.displayWake->holdDisplay("To extend Wake On LAN connection period");
  std::unique_ptr<platform::awake::AwakeHold> sleepHold;
  if (options_.sleepInhibitor)
    sleepHold = options_.sleepInhibitor->hold("To extend Wake On LAN connection period");
  std::weak_ptr<AwakeNetworkManager> weak = weak_from_this();
  auto release = options_.scheduler->schedule(std::chrono::duration_cast<orvanta::Scheduler::Duration>(
                                                  std::chrono::duration<double>(kScreenWakeIntervalSeconds)),
                                              [weak] {
                                                if (auto self = weak.lock())
                                                  self->post([self = self.get()] {
                                                    std::unique_ptr<platform::awake::AwakeHold> display;
                                                    std::unique_ptr<platform::awake::AwakeHold> sleep;
                                                    std::lock_guard guard(self->mutex_);
                                                    display = std::move(self->displayHold_);
                                                    sleep = std::move(self->sleepHold_);
                                                  });
                                              });
  {
    std::lock_guard guard(mutex_);
    displayHold_ = std::move(displayHold);
    sleepHold_ = std::move(sleepHold);
    holdsRelease_.cancel();
    holdsRelease_ = std::move(release);
  }
  wolLog("Sending Keep Alive after WOL signal");
}

void AwakeNetworkManager::reconnectIfNeeded(std::string_view trace, std::function<void()> callback) {
  wolLog(trace);
  std::function<bool()> should;
  {
    std::lock_guard guard(mutex_);
    should = shouldAttemptSocketReconnect_;
  }
  if (should && !should()) {
    wolLog("Socket.IO already .connected; skipping forceReconnect");
    return;
  }
  if (callback)
    callback();
}

void AwakeNetworkManager::onWakeNote() {
  post([this] {
    std::function<void()> callback;
    {
      std::lock_guard guard(mutex_);
      callback = wakeCallback_;
    }
    reconnectIfNeeded("System is awake", std::move(callback));
  });
}

void AwakeNetworkManager::onScreenUnlocked() {
  post([this] {
    std::function<void()> callback;
    {
      std::lock_guard guard(mutex_);
      callback = unlockCallback_;
    }
    reconnectIfNeeded("Screen was unlocked", std::move(callback));
  });
}

void AwakeNetworkManager::onSleepNote() {
  post([this] {
    wolLog("System is going to sleep");
    std::function<void()> callback;
    {
      std::lock_guard guard(mutex_);
      callback = sleepCallback_;
    }
    if (callback)
      callback();
  });
}

void AwakeNetworkManager::onScreenLocked() {
  post([this] {
    wolLog("Screen was locked");
    std::function<void()> callback;
    {
      std::lock_guard guard(mutex_);
      callback = lockCallback_;
    }
    if (callback)
      callback();
  });
}

bool AwakeNetworkManager::systemIsJustAwaken() const {
  std::lock_guard guard(mutex_);
  return bootNow() < justAwakenUntil_;
}

bool AwakeNetworkManager::wolSignalReceived() const {
  std::lock_guard guard(mutex_);
  return wolSignalReceived_;
}

bool AwakeNetworkManager::hasListener() const {
  std::lock_guard guard(mutex_);
  return listener_ != nullptr;
}

uint16_t AwakeNetworkManager::listenerPort() const {
  std::lock_guard guard(mutex_);
  return listener_ ? listener_->port() : 0;
}

}  // namespace tarsel
