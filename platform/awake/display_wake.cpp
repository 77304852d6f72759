#include "platform/awake/display_wake.h"

#include <unistd.h>

#include <cmath>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/ipc/bus.h"
#include "platform/ipc/shared_session_bus.h"
#include "base/log/log.h"

namespace platform::awake {
namespace {

constexpr std::string_view kDisplayWakeComponent = "Awake";
constexpr std::chrono::seconds kCallTimeout{2};

ipc::MethodCall screenSaverCall(std::string member, std::vector<ipc::BusValue> arguments = {}) {
  return ipc::MethodCall{ScreenSaverDisplayWake::kService, ScreenSaverDisplayWake::kPath,
                         ScreenSaverDisplayWake::kInterface, std::move(member), std::move(arguments)};
}

// The screen-saver service's inhibition (on its own connection, which must stay open while the hold lasts)
// and the X server's suspension; either may be missing.
class DisplayHold final : public AwakeHold {
 public:
  DisplayHold(std::shared_ptr<ipc::Bus> bus,
              std::optional<std::uint32_t> cookie,
              std::unique_ptr<AwakeHold> x11)
      : bus_(std::move(bus)), cookie_(cookie), x11_(std::move(x11)) {}

  ~DisplayHold() override {
    if (bus_ && cookie_) {
      const auto result =
          bus_->call(screenSaverCall("UnInhibit", {ipc::BusValue::uint32(*cookie_)}), kCallTimeout);
      if (!result.ok())
        platform::log(LogLevel::warning, kDisplayWakeComponent,
                      "The screen saver did not take back its inhibition: " + result.errorName);
    }
    x11_.reset();
  }

 private:
  std::shared_ptr<ipc::Bus> bus_;
  std::optional<std::uint32_t> cookie_;
  std::unique_ptr<AwakeHold> x11_;
};

}  // namespace

struct ScreenSaverDisplayWake::State {
  explicit State(ScreenSaverDisplayWakeOptions options) : options(std::move(options)) {}

  ScreenSaverDisplayWakeOptions::Clock::time_point now() const {
    return options.now ? options.now() : ScreenSaverDisplayWakeOptions::Clock::now();
  }
  std::shared_ptr<ipc::Bus> eventBus() const {
    return options.eventBus ? options.eventBus() : ipc::sharedSessionBus();
  }
  std::shared_ptr<ipc::Bus> holdBus() const {
    return options.openHoldBus ? options.openHoldBus() : ipc::openSessionBus().value_or(nullptr);
  }

  const ScreenSaverDisplayWakeOptions options;
  // Guards the two values below; held only for their reads and writes.
  std::mutex wakeLock;
  std::optional<ScreenSaverDisplayWakeOptions::Clock::time_point> lastWake;
  bool observing = false;
  // The watches; written once by the first observer and dropped by the destructor.
  std::mutex watchLock;
  std::shared_ptr<ipc::Bus> watchBus;
  std::unique_ptr<ipc::BusRegistration> activeChanged;
  std::unique_ptr<AwakeHold> x11Watch;
};

ScreenSaverDisplayWake::ScreenSaverDisplayWake(ScreenSaverDisplayWakeOptions options)
    : state_(std::make_shared<State>(std::move(options))) {}

ScreenSaverDisplayWake::~ScreenSaverDisplayWake() {
  std::unique_ptr<ipc::BusRegistration> activeChanged;
  std::unique_ptr<AwakeHold> x11Watch;
  {
    std::lock_guard guard(state_->watchLock);
    activeChanged = std::move(state_->activeChanged);
    x11Watch = std::move(state_->x11Watch);
  }
  // Destroyed outside the lock: each waits until its handler has returned.
}

void ScreenSaverDisplayWake::wakeDisplay() {
  if (auto bus = state_->eventBus()) {
    bus->callAsync(screenSaverCall("SimulateUserActivity"), kCallTimeout,
                   [](const ipc::MethodResult& result) {
                     if (!result.ok())
                       platform::log(LogLevel::debug, kDisplayWakeComponent,
                                     "The screen saver refused user activity: " + result.errorName);
                   });
  }
  if (state_->options.x11)
    state_->options.x11->resetAndPowerOn();
}

std::unique_ptr<AwakeHold> ScreenSaverDisplayWake::holdDisplay(const std::string& reason) {
  std::shared_ptr<ipc::Bus> bus = state_->holdBus();
  std::optional<std::uint32_t> cookie;
  if (bus) {
    const auto result =
        bus->call(screenSaverCall("Inhibit", {ipc::BusValue::string(state_->options.applicationName),
                                              ipc::BusValue::string(reason)}),
                  kCallTimeout);
    if (result.ok() && !result.arguments.empty() && result.arguments[0].type() == 'u')
      cookie = static_cast<std::uint32_t>(result.arguments[0].asUnsigned());
    else
      platform::log(LogLevel::warning, kDisplayWakeComponent,
                    "The screen saver refused to keep the display on: " +
                        (result.ok() ? std::string("no cookie in its answer") : result.errorName));
  }
  std::unique_ptr<AwakeHold> x11 = state_->options.x11 ? state_->options.x11->suspend() : nullptr;
  if (!cookie && !x11) {
    platform::log(LogLevel::warning, kDisplayWakeComponent, "Nothing keeps the display on");
    return nullptr;
  }
  // Without a cookie the connection has nothing to keep.
  return std::make_unique<DisplayHold>(cookie ? std::move(bus) : nullptr, cookie, std::move(x11));
}

void ScreenSaverDisplayWake::startObservingWake() {
  {
    std::lock_guard guard(state_->wakeLock);
    if (state_->observing)
      return;
    state_->observing = true;
  }
  std::weak_ptr<State> weak = state_;
  auto bus = state_->eventBus();
  std::unique_ptr<ipc::BusRegistration> activeChanged;
  if (bus) {
    activeChanged =
        bus->subscribeSignal({kPath, kInterface, "ActiveChanged"}, [weak](const ipc::SignalMessage& signal) {
          // Only our own user's desktop may say that the screen came back.
          if (!signal.senderCredentials || signal.senderCredentials->uid != ::getuid())
            return;
          if (!signal.argumentsRead || signal.arguments.empty() || signal.arguments[0].type() != 'b' ||
              signal.arguments[0].asBoolean())
            return;
          if (auto state = weak.lock()) {
            std::lock_guard guard(state->wakeLock);
            state->lastWake = state->now();
          }
        });
  }
  std::unique_ptr<AwakeHold> x11Watch;
  if (state_->options.x11) {
    x11Watch = state_->options.x11->watchWakes([weak] {
      if (auto state = weak.lock()) {
        std::lock_guard guard(state->wakeLock);
        state->lastWake = state->now();
      }
    });
  }
  std::lock_guard guard(state_->watchLock);
  state_->watchBus = std::move(bus);
  state_->activeChanged = std::move(activeChanged);
  state_->x11Watch = std::move(x11Watch);
}

void ScreenSaverDisplayWake::recordWake() {
  const auto now = state_->now();
  std::lock_guard guard(state_->wakeLock);
  state_->lastWake = now;
}

bool ScreenSaverDisplayWake::wasWokenRecently(double withinSeconds) {
  startObservingWake();
  const auto now = state_->now();
  std::lock_guard guard(state_->wakeLock);
  if (!state_->lastWake)
    return false;
  const double elapsed = std::chrono::duration<double>(now - *state_->lastWake).count();
  return withinSeconds >= elapsed;
}

std::shared_ptr<ScreenSaverDisplayWake> makeDesktopDisplayWake(std::string applicationName) {
  ScreenSaverDisplayWakeOptions options;
  options.x11 = makeX11ScreenSaver();
  options.applicationName = std::move(applicationName);
  return std::make_shared<ScreenSaverDisplayWake>(std::move(options));
}

}  // namespace platform::awake
