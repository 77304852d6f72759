#include "platform/presence/user_presence.h"

#include <unistd.h>

#include <utility>

#include "platform/ipc/bus.h"
#include "platform/x11/screen_saver_query.h"

namespace platform::presence {
namespace {

class DesktopPresenceStateProvider final : public UserPresenceStateProvider {
 public:
  explicit DesktopPresenceStateProvider(DesktopPresenceOptions options) : options_(std::move(options)) {}

  UserPresenceState currentState() override {
    UserPresenceState state;  // every field starts as "somebody is there"
    auto system = options_.systemBus ? options_.systemBus : ipc::openSystemBus().value_or(nullptr);
    if (system) {
      state.isScreenLocked = logind::sessionLocked(*system, options_.timeout).value_or(false);
      state.hasLoggedInUser = logind::activeUserOnSeat0(*system, options_.timeout).value_or(true);
    }
    auto session = options_.sessionBus ? options_.sessionBus : ipc::openSessionBus().value_or(nullptr);
    if (session)
      state.isScreenSaverRunning =
          platform::queryScreenSaverActive(*session, ::getuid(), options_.timeout).value_or(false);
    state.areAllDisplaysAsleep = x11::allDisplaysAsleep().value_or(false);
    state.secondsSinceLastInput = x11::secondsSinceLastInput().value_or(0);
    return state;
  }

 private:
  DesktopPresenceOptions options_;
};

}  // namespace

std::unique_ptr<UserPresenceStateProvider> makeDesktopPresenceStateProvider(DesktopPresenceOptions options) {
  return std::make_unique<DesktopPresenceStateProvider>(std::move(options));
}

}  // namespace platform::presence
