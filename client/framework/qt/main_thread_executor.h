#pragma once

#include "base/executor.h"

namespace orvanta {

// Runs each task on the Qt main thread, as its own event, in the order the tasks were handed over from any
// one thread. Tasks handed over while no application object exists are dropped with a logged error.
Executor mainThreadExecutor();

// Whether the caller runs on the thread of the application object.
bool isMainThread();

}  // namespace orvanta
