// The "roomsettings" channel's handlers with what the server sends: published room settings are only read,
// never answered; a subscription's answer, whatever it holds, is answered with this client's settings once
// at most.
#include <string>

#include "client/framework/screens/fake_ov_screen_platform.h"
#include "client/transport/channels/room_settings_channel.h"
#include "tests/fuzz/channel_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& registry = orvanta::fuzz::channelRegistry();
  // No displays: the screen payload completes at once, without capturing anything; the settings go out only
  // for a session with a configuration.
  static orvanta::test::FakeOVScreenPlatform screens;
  static const bool withSession = [&] {
    orvanta::SessionModel session;
    session.sessionConfig.emplace();
    session.sessionConfig->sessionFeatures.aiAgent = true;
    registry.models->session->set(session);
    return true;
  }();
  (void)withSession;
  return orvanta::fuzz::fuzzChannel(orvanta::fuzz::sharedChannel<orvanta::RoomSettingsChannel>(), data, size,
                                    [&](const std::string& event) {
                                      const auto sent = registry.socket->emitted().size();
                                      registry.socket->clearEmitted();
                                      orvanta::fuzz::check(sent <= (event == "subscribe" ? 1u : 0u),
                                                           "only a subscription is answered, once");
                                    });
}
