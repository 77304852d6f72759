#pragma once

#include <functional>

namespace orvanta {

// Work that must run at the end of `main`, before the process's static objects are destroyed. A thread that
// serves the whole process (the network thread) is ended here: left running, it would race the destructors of
// its library's globals, which the exit runs on the main thread.
void runAtProcessEnd(std::function<void()> work);

// Runs what was registered, newest first, each once. Called at the end of every program's and test's `main`.
void runProcessEndWork();

}  // namespace orvanta
