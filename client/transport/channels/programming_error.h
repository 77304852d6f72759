#pragma once

#include <string_view>

namespace orvanta {

// Ends the program on a fault of the start-up order or of the code (a registry, service or channel that must
// exist is missing): the message is logged at fatal under `component`, the log is flushed, the message goes
// to standard error and the process aborts. Never used for bad input from a peer.
[[noreturn]] void stopOnProgrammingError(std::string_view component, std::string_view message);

// The other side: a channel looked up after the end of the session dropped the channels is no fault. Notes at
// debug level under `component` that `channelClass` is gone.
void noteChannelGone(std::string_view component, std::string_view channelClass);

}  // namespace orvanta
