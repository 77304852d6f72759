#include "client/transport/clipboard/clipboard_events_manager.h"

#include <utility>
#include <vector>

#include "client/logging/logging.h"
#include "platform/clipboard/clipboard.h"

namespace orvanta {

ClipboardEventsManager::ClipboardEventsManager(std::shared_ptr<platform::Clipboard> pasteboard,
                                               std::shared_ptr<Scheduler> scheduler,
                                               Executor mainQueue)
    : pasteboard_(std::move(pasteboard)),
      scheduler_(std::move(scheduler)),
      mainQueue_(std::move(mainQueue)) {}

ClipboardEventsManager::~ClipboardEventsManager() {
  stopTracking();
}

void ClipboardEventsManager::startTracking() {
  mainQueue_([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) {
      Logging::shared().logger().warning("IO", "Failed to start clipboard events tracking due to nil self");
      return;
    }
    // The timer only hands each poll to the main executor, where the polls and the observers run.
    auto timer = RepeatingTimer::start(self->scheduler_, kPollInterval, [weak] {
      if (auto manager = weak.lock())
        manager->mainQueue_([weak] {
          if (auto current = weak.lock())
            current->checkClipboardForEvents();
        });
    });
    std::shared_ptr<RepeatingTimer> previous;
    {
      std::lock_guard lock(self->lock_);
      previous = std::exchange(self->cbTimer_, std::move(timer));
    }
    if (previous)
      previous->cancel();
  });
}

void ClipboardEventsManager::checkClipboardForEvents() {
  const int64_t count = pasteboard_ ? pasteboard_->changeCount() : 0;
  std::vector<std::shared_ptr<Observer>> observers;
  {
    std::lock_guard lock(lock_);
    if (count == cpLastChangeCount_)
      return;
    cpLastChangeCount_ = count;
    for (const auto& [id, observer] : observers_)
      observers.push_back(observer);
  }
  for (const auto& observer : observers)
    (*observer)(count);
}

void ClipboardEventsManager::stopTracking() {
  std::shared_ptr<RepeatingTimer> timer;
  {
    std::lock_guard lock(lock_);
    timer = std::move(cbTimer_);
  }
  if (timer)
    timer->cancel();
}

ClipboardEventsManager::ObserverId ClipboardEventsManager::addObserver(Observer observer) {
  std::lock_guard lock(lock_);
  const ObserverId id = nextObserver_++;
  observers_.emplace(id, std::make_shared<Observer>(std::move(observer)));
  return id;
}

void ClipboardEventsManager::removeObserver(ObserverId id) {
  std::lock_guard lock(lock_);
  observers_.erase(id);
}

int64_t ClipboardEventsManager::lastChangeCount() const {
  std::lock_guard lock(lock_);
  return cpLastChangeCount_;
}

}  // namespace orvanta
