#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

namespace orvanta {

// The logical channels of the session connection. A case's raw value is its wire name; no channel object
// exists for `Mouse`.
enum class ChannelName {
  RoomSettings,
  StreamSettings,
  State,
  System,
  HostCommands,
  ViewPort,
  Mouse,
  TilesBinary,
  Connections,
  Viewers,
  RemoteControl,
  LaserPointer,
  PermissionRequests,
  PermissionGrants,
  Chat,
  ChatInfo,
  FileTransfer,
  Janus,
  Clipboard,
  Whiteboard,
  PrivacyCurtain,
  EnhancedLog,
  InfoLog,
  AIAgent,
};

inline constexpr std::size_t kChannelNameCount = 24;

inline constexpr std::array<std::string_view, kChannelNameCount> kChannelWireNames = {
    "roomsettings",
    "streamsettings",
    "state",
    "system",
    "host_commands",
    "viewport",
    "mouse",
    "tiles_binary",
    "connections",
    "viewers",
    "rc",
    "lp",
    "permission_requests",
    "permission_grants",
    "chat",
    "chat_info",
    "files",
    "janus",
    "clipboard",
    "whiteboard",
    "privacycurtain",
    "enhanced_log",
    "info_log",
    "ai_agent",
};

// The case names as declared: log lines that name a channel in their text print these.
inline constexpr std::array<std::string_view, kChannelNameCount> kChannelCaseNames = {
    "RoomSettings",
    "StreamSettings",
    "State",
    "System",
    "HostCommands",
    "ViewPort",
    "Mouse",
    "TilesBinary",
    "Connections",
    "Viewers",
    "RemoteControl",
    "LaserPointer",
    "PermissionRequests",
    "PermissionGrants",
    "Chat",
    "ChatInfo",
    "FileTransfer",
    "Janus",
    "Clipboard",
    "Whiteboard",
    "PrivacyCurtain",
    "EnhancedLog",
    "InfoLog",
    "AIAgent",
};

// The wire name ("rc", "files", ...).
std::string_view wireName(ChannelName name);
// The declared case name ("RemoteControl", "FileTransfer", ...).
std::string_view caseName(ChannelName name);
// Only an exact wire name gives a case: no trimming, no case folding.
std::optional<ChannelName> channelNameFromRaw(std::string_view wire);

}  // namespace orvanta
