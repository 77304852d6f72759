#pragma once

#include <string_view>

// The process-wide handler of fatal signals (SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE). In the thread that
// installs it, it runs on an alternate stack, so a stack overflow there is reported too (other threads have no
// alternate stack). It uses only async-signal-safe calls: it writes the signal, the current tags and a
// backtrace to the crash file, then lets the signal end the process as it would have without the handler.
namespace platform::crash::fatal_signal_handler {

// Installs the handler once per process; later calls only change the crash file. The path must be shorter
// than PATH_MAX; false when it is not or the handler cannot be installed.
bool install(std::string_view crashFilePath);

// The tags as one JSON object text, written into the crash file as they stand. Safe from any thread; a text
// too long for the handler's buffer keeps the previous one.
void setTagsJson(std::string_view tagsJson);

}  // namespace platform::crash::fatal_signal_handler
