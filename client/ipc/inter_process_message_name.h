#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace orvanta {

// The messages between the support client and the agent; each name travels as it is written here.
enum class InterProcessMessageName {
  sessionStateRequest,
  sessionStateResponse,
  sessionStartRequest,
  sessionStartCompletedStatus,
  endSessionRequest,
  sessionEnded,
  pkgUIModeRequest,
  hideUIRequest,
  showUIRequest,
  showFileTransferWindowRequest,
  userClosedMainWindow,
};

inline constexpr std::array<std::string_view, 11> kInterProcessMessageNames = {
    "sessionStateRequest",  "sessionStateResponse",
    "sessionStartRequest",  "sessionStartCompletedStatus",
    "endSessionRequest",    "sessionEnded",
    "pkgUIModeRequest",     "hideUIRequest",
    "showUIRequest",        "showFileTransferWindowRequest",
    "userClosedMainWindow",
};

std::string_view rawValue(InterProcessMessageName name);

// Exactly the eleven names, case-sensitive; nothing for any other text.
std::optional<InterProcessMessageName> interProcessMessageNameFromRaw(std::string_view raw);

// The names only the agent sends (the client's requests); a client accepts them only from the agent.
bool isSentByAgent(InterProcessMessageName name);

}  // namespace orvanta
