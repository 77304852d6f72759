#include "client/transport/channels/room_settings_channel.h"

#include <utility>

#include "base/raw_values.h"
#include "client/framework/models/session_model.h"
#include "client/framework/screens/screen_descriptions.h"
#include "client/framework/screens/screens.h"
#include "client/logging/logging.h"
#include "client/transport/channels/registry_readers.h"

namespace orvanta {

namespace {

constexpr std::string_view kRoomSettingsChannelComponent = "Room Settings";
constexpr std::string_view kUACStateKey = "uac_state";
constexpr std::string_view kGranted = "granted";

ApplicationLogger& roomSettingsChannelLogger() {
  return Logging::shared().logger();
}

// The record as the debug log shows it: each display's thumbnail is a picture of the user's screen (and a large
// Base64 text), so only its length is written.
Channel::Json recordForLog(const Channel::Json& record) {
  Channel::Json shown = record;
  auto displays = shown.find("displays");
  if (displays == shown.end() || !displays->is_array())
    return shown;
  for (auto& display : *displays) {
    auto thumbnail = display.is_object() ? display.find("thumbnail") : display.end();
    if (display.is_object() && thumbnail != display.end() && thumbnail->is_string())
      *thumbnail = "<" + std::to_string(thumbnail->get_ref<const std::string&>().size()) + " characters>";
  }
  return shown;
}

}  // namespace

RoomSettingsChannel::RoomSettingsChannel(std::weak_ptr<ServiceProvider> services)
    : Channel(ChannelName::RoomSettings, std::move(services)) {}

void RoomSettingsChannel::childSubscribeHandler(const Json&) {
  sendRoomSettings();
}

void RoomSettingsChannel::pubEventHandler(const Json& data, const Ack&) {
  roomSettingsChannelLogger().debug(kRoomSettingsChannelComponent, "PUB EVENT: " + data.dump());
}

bool RoomSettingsChannel::isAIAgentEnabled() const {
  const auto session = channel_registry::model<SessionModel>(services());
  return session && session->sessionConfig && session->sessionConfig->sessionFeatures.aiAgent;
}

void RoomSettingsChannel::publishUACState() {
  if (!isAIAgentEnabled()) {
    lastUACState_.set(std::nullopt);
    return;
  }
  if (lastUACState_.get() == std::optional<std::string>(kGranted))
    return;
  requestSet(std::string(kUACStateKey), Json(std::string(kGranted)), std::nullopt, "test",
             [weak = weak_from_this()](const Json&) {
               if (auto self = weak.lock())
                 self->lastUACState_.set(std::string(kGranted));
             });
}

std::string_view RoomSettingsChannel::fileTransferWord(FileTransferPolicy policy) {
  return rawValueIn(kFileTransferPolicyRawValues, policy);
}

Channel::Json RoomSettingsChannel::capabilities(const SupportConfig::SessionFeatures& features) {
  Json map = Json::object();
  map["chat"] = features.chat;
  map["whiteboard"] = features.whiteboard;
  map["filetransfer"] = std::string(fileTransferWord(features.fileTransfer));
  map["laserpointer"] = true;
  map["reboot"] = false;
  map["remotecontrol"] = true;
  map["run"] = true;
  map["uac"] = features.aiAgent;
  map["windowstools"] = false;
  map["androidtools"] = false;
  // The service knows the desktop clients' tool sets by these names; this client offers the desktop one.
  map["mactools"] = true;
  map["performancetuning"] = true;
  map["remotepaste"] = true;
  map["clipboardsync"] = true;
  map["latencybenchmark"] = true;
  map["privacycurtain"] = true;
  map["rcinterruptstates"] = true;
  map["ai_agent"] = features.aiAgent;
  return map;
}

Channel::Json RoomSettingsChannel::roomSettings(const SupportConfig::SessionFeatures& features,
                                                Json dynamicStream) {
  Json record = Json::object();
  record["remote-control"] = features.remoteControl;
  record["laser-pointer"] = features.laserPointer;
  record["switch-source"] = true;
  record["chat"] = true;
  record["filetransfer"] = std::string(fileTransferWord(features.fileTransfer));
  record["clientsupport"] = capabilities(features);
  record["dynamicStream"] = std::move(dynamicStream);
  return record;
}

Channel::Json RoomSettingsChannel::screenInfo(const OVScreen& screen) {
  Json info = Json::object();
  // The technicians' viewer picks its input mapping by this platform name, which it knows as "mac" for the
  // desktop client.
  info["platform"] = "mac";
  info["res"] = Json{
      {"width", screen.frame.width}, {"height", screen.frame.height}, {"density", screen.backingScaleFactor}};
  return info;
}

Channel::Json RoomSettingsChannel::screenInfo() {
  return screenInfo(OVUtil::screen());
}

void RoomSettingsChannel::sendRoomSettings() {
  const auto session = channel_registry::model<SessionModel>(services());
  if (!session || !session->sessionConfig) {
    roomSettingsChannelLogger().warning(kRoomSettingsChannelComponent,
                                        "sendRoomSettings: sessionConfig not available, skipping");
    return;
  }
  Json record = roomSettings(session->sessionConfig->sessionFeatures, screenInfo());
  OVUtil::screensPayload(true, [weak = weak_from_this(), record = std::move(record)](Json displays) mutable {
    if (auto self = weak.lock())
      self->sendDisplays(std::move(displays), std::move(record));
  });
}

void RoomSettingsChannel::sendDisplays(Json displays, Json record) {
  record["displays"] = std::move(displays);
  roomSettingsChannelLogger().debug(kRoomSettingsChannelComponent,
                                    "Room settings " + recordForLog(record).dump());
  requestSet(std::nullopt, std::move(record), std::nullopt, "test", [weak = weak_from_this()](const Json&) {
    if (auto self = weak.lock())
      self->publishUACState();
  });
}

}  // namespace orvanta
