#pragma once

#include <functional>
#include <string_view>

// The platform layers sit below the application logger, so they report through this small sink instead. The
// program connects it to its logger at start-up; until then warnings and errors go to standard error.
namespace platform {

enum class LogLevel { error, warning, info, debug };

using LogSink = std::function<void(LogLevel level, std::string_view component, std::string_view message)>;

// Replaces the sink; an empty sink restores the standard-error default. Safe from any thread.
void setLogSink(LogSink sink);

// Safe from any thread; the sink is called on the caller's thread and must not call setLogSink.
void log(LogLevel level, std::string_view component, std::string_view message);

}  // namespace platform
