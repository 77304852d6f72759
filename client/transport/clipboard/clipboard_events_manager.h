#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "base/executor.h"
#include "base/repeating_timer.h"
#include "base/scheduler.h"

namespace platform {
class Clipboard;
}

namespace orvanta {

// Notices changes of the desktop clipboard by polling its change counter every 0.5 s and tells its observers
// ("pasteboardDidChangeNotification") with the new count. Reading the count is cheap; the contents are read
// only by observers, after a change.
//
// Create with make_shared. The polls, and so the observers, run on the main executor; the other members may
// be called from any thread.
class ClipboardEventsManager final : public std::enable_shared_from_this<ClipboardEventsManager> {
 public:
  using Observer = std::function<void(int64_t changeCount)>;
  using ObserverId = uint64_t;

  static constexpr Scheduler::Duration kPollInterval = std::chrono::milliseconds(500);

  ClipboardEventsManager(std::shared_ptr<platform::Clipboard> pasteboard,
                         std::shared_ptr<Scheduler> scheduler,
                         Executor mainQueue);
  ~ClipboardEventsManager();

  ClipboardEventsManager(const ClipboardEventsManager&) = delete;
  ClipboardEventsManager& operator=(const ClipboardEventsManager&) = delete;

  // On the main executor: (re)starts the polling timer.
  void startTracking();
  // One poll: when the count differs from the last one seen, stores it and notifies.
  void checkClipboardForEvents();
  void stopTracking();

  ObserverId addObserver(Observer observer);
  void removeObserver(ObserverId id);

  const std::shared_ptr<platform::Clipboard>& pasteboard() const { return pasteboard_; }
  int64_t lastChangeCount() const;

 private:
  const std::shared_ptr<platform::Clipboard> pasteboard_;
  const std::shared_ptr<Scheduler> scheduler_;
  const Executor mainQueue_;

  mutable std::mutex lock_;
  std::shared_ptr<RepeatingTimer> cbTimer_;
  int64_t cpLastChangeCount_ = 0;
  ObserverId nextObserver_ = 1;
  std::map<ObserverId, std::shared_ptr<Observer>> observers_;
};

}  // namespace orvanta
