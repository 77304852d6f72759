#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/synchronized.h"
#include "client/framework/models/support_config.h"
#include "client/framework/screens/ov_screen.h"
#include "client/transport/channels/channel.h"

namespace orvanta {

// Tells the technicians' side what this client can do and shows: the capability map from the session's
// switches, the displays with their thumbnails and the shared display's geometry, and, while the AI agent is
// on, the agent mode's "uac_state". It acts on nothing it receives.
class RoomSettingsChannel final : public Channel, public std::enable_shared_from_this<RoomSettingsChannel> {
 public:
  static constexpr std::string_view className = "RoomSettingsChannel";

  explicit RoomSettingsChannel(std::weak_ptr<ServiceProvider> services);

  // Publishes the room settings (without the base's log line).
  void childSubscribeHandler(const Json& data) override;
  // Only logged.
  void pubEventHandler(const Json& data, const Ack& ack) override;

  // The last "uac_state" whose publication completed.
  std::optional<std::string> lastPublishedAgentModeUACState() const { return lastUACState_.get(); }
  void setLastPublishedAgentModeUACState(std::optional<std::string> state) {
    lastUACState_.set(std::move(state));
  }
  // The session's AI-agent switch; false without a support configuration.
  bool isAIAgentEnabled() const;
  // Publishes "uac_state" = "granted" once while the AI agent is on; forgets it while the agent is off.
  void publishUACState();
  // Builds the record and publishes it once the displays' thumbnails are taken; then `publishUACState`.
  // Skipped (with a warning) without a support configuration.
  void sendRoomSettings();
  // The last step of `sendRoomSettings`: the record with its "displays".
  void sendDisplays(Json displays, Json record);

  // {"platform", "res": {"width", "height", "density"}} of the shared display (else the main one).
  static Json screenInfo();
  static Json screenInfo(const OVScreen& screen);
  // "disabled", "full", "push", "pull".
  static std::string_view fileTransferWord(FileTransferPolicy policy);
  // The 18 capabilities ("clientsupport").
  static Json capabilities(const SupportConfig::SessionFeatures& features);
  // The record without its "displays": the switches, the capabilities and "dynamicStream".
  static Json roomSettings(const SupportConfig::SessionFeatures& features, Json dynamicStream);

 private:
  Synchronized<std::optional<std::string>> lastUACState_;
};

}  // namespace orvanta
