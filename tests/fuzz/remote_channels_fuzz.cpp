// Feeds arbitrary JSON, as the session server could send it, to the decoders of the technician's input and
// permission channels: "rc", "permission_requests", "permission_grants" (events and fetch answers),
// "privacycurtain", "clipboard" and "lp". Input: the items of one event or acknowledgement; each is given to
// every handler of every channel.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/bounded_json.h"
#include "client/media/input/rc_keyboard_event.h"
#include "client/media/input/rc_mouse_event.h"
#include "client/transport/channels/clipboard_channel.h"
#include "client/transport/channels/laser_pointer_channel.h"
#include "client/transport/channels/permission_grants_channel.h"
#include "client/transport/channels/permission_requests_channel.h"
#include "client/transport/channels/privacy_curtain_channel.h"
#include "client/transport/channels/recording_channel_delegates.h"
#include "client/transport/channels/remote_control_channel.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using Json = platform::socketio::Json;

// Takes the events without executing them: the harness must never inject input or run commands.
class CountingRemoteControl final : public orvanta::RemoteControlChannelDelegate {
 public:
  void executeCommand(std::shared_ptr<orvanta::ExecutableEvent> event) override {
    orvanta::fuzz::check(event != nullptr, "a null command");
  }
  void executeSessionAwareCommand(orvanta::RemoteRestartCommand command) override {
    orvanta::fuzz::check(command.command.find("shutdown") != std::string::npos, "a restart without shutdown");
  }
  void executeMouseEvent(std::shared_ptr<orvanta::ExecutableMouseEvent> event) override {
    orvanta::fuzz::check(event != nullptr, "a null pointer event");
  }
  void executeKeyboardEvent(std::shared_ptr<orvanta::RCKeyboardEvent> event) override {
    orvanta::fuzz::check(event != nullptr, "a null key event");
  }
  void clearModifiers() override {}
  orvanta::RemoteShellEnvironment shellEnvironment() override { return {}; }
};

struct Channels {
  std::weak_ptr<orvanta::ServiceProvider> none;
  std::shared_ptr<orvanta::RemoteControlChannel> rc = std::make_shared<orvanta::RemoteControlChannel>(none);
  std::shared_ptr<orvanta::PermissionRequestsChannel> requests =
      std::make_shared<orvanta::PermissionRequestsChannel>(none);
  std::shared_ptr<orvanta::PermissionGrantsChannel> grants =
      std::make_shared<orvanta::PermissionGrantsChannel>(none);
  std::shared_ptr<orvanta::PrivacyCurtainChannel> curtain =
      std::make_shared<orvanta::PrivacyCurtainChannel>(none);
  std::shared_ptr<orvanta::ClipboardChannel> clipboard = std::make_shared<orvanta::ClipboardChannel>(none);
  std::shared_ptr<orvanta::LaserPointerChannel> laser = std::make_shared<orvanta::LaserPointerChannel>(none);
  std::shared_ptr<CountingRemoteControl> remoteControl = std::make_shared<CountingRemoteControl>();
  std::shared_ptr<orvanta::test::RecordingChannelDelegates> loops =
      std::make_shared<orvanta::test::RecordingChannelDelegates>();

  Channels() {
    rc->setDelegate(remoteControl);
    requests->setDelegate(loops);
    grants->setDelegate(loops);
    curtain->setDelegate(loops);
    curtain->setPermissionsDelegate(loops);
    clipboard->setDelegate(loops);
    laser->setDelegate(loops);
  }

  std::array<orvanta::Channel*, 6> all() const {
    return {rc.get(), requests.get(), grants.get(), curtain.get(), clipboard.get(), laser.get()};
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orvanta::fuzz::initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Json value = orvanta::parseBoundedJSON<Json>(orvanta::fuzz::text(data, size));
  if (value.is_discarded())
    return 0;
  static Channels channels;
  for (orvanta::Channel* channel : channels.all()) {
    channel->pubEventHandler(value, {});
    channel->removedEventHandler(value, {});
    channel->handleSubscribeAck(value);
  }
  int completions = 0;
  channels.grants->handleFetchResponse(value,
                                       [&](std::vector<orvanta::PermissionRequest>) { ++completions; });
  orvanta::fuzz::check(completions == 1, "a fetch answer must complete exactly once");
  channels.loops->clear();
  return 0;
}
