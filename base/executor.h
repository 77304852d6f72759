#pragma once

#include <functional>

// An executor is anything that runs a task somewhere else: a loop thread, the Qt main thread, a service
// queue. It is a plain callable so that each layer can supply its own without a shared base class:
//
//   Executor onQueue = queue.executor();                      // ThreadDispatchQueue
//   Executor onMain = [](std::function<void()> task) { ... };  // QMetaObject::invokeMethod, in the Qt layer
//   publisher.receiveOn(onMain).sink(...);
//
// An executor may drop the task (for example when its thread has stopped); it must never run it inline while
// the caller holds a lock of its own.
namespace orvanta {

using Executor = std::function<void(std::function<void()> task)>;

}  // namespace orvanta
