#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/socketio/socket_io_packet.h"

namespace orvanta::join_answer {

// Readers of a join answer as the two session platforms read it.

// The answer's first item, or null for an empty (or non-list) answer.
const platform::socketio::Json* firstItem(const platform::socketio::Json& answer);
// A whole number read from a JSON number (1, 1.0); Booleans are not numbers here.
std::optional<int64_t> integerOf(const platform::socketio::Json& value);
// The member `key` of an object, or null.
const platform::socketio::Json* member(const platform::socketio::Json* object, std::string_view key);
// The item's "success" equals 1, as a number or as true.
bool successIsOne(const platform::socketio::Json* first);

}  // namespace orvanta::join_answer
