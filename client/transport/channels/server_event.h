#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "base/raw_values.h"

namespace orvanta {

// The server events the socket service and the communication service register, by wire name.
enum class ServerEvent {
  publish,
  changed,
  closedDuplicateConnection,
  disconnect,
  ready,
  ping,
  childConnect,
  command,
  removed,
  error,
  add,
};

inline constexpr std::array<std::string_view, 11> kServerEventWireNames = {
    "pub",           "changed", "duplicate_connection_close",
    "disconnect",    "ready",   "_ping",
    "child-connect", "command", "removed",
    "error",         "add",
};

inline constexpr std::string_view wireName(ServerEvent event) {
  return rawValueIn(kServerEventWireNames, event);
}

inline constexpr std::optional<ServerEvent> serverEventFromRaw(std::string_view raw) {
  return caseFromRawValue<ServerEvent>(kServerEventWireNames, raw);
}

}  // namespace orvanta
