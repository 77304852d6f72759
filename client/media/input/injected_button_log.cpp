#include "client/media/input/injected_button_log.h"

#include "client/logging/logging.h"

namespace orvanta {

namespace {
// Enough for the clicks a toolkit can still be holding when their record arrives.
constexpr size_t kKept = 64;
}  // namespace

InjectedButtonLog::InjectedButtonLog(std::shared_ptr<platform::InputMonitor> monitor)
    : monitor_(std::move(monitor)) {
  if (!monitor_)
    return;
  monitoring_ = monitor_->start([this](const platform::InputEvent& event) {
    bool press = event.kind == platform::InputEvent::Kind::buttonPress;
    if (!event.injected || (!press && event.kind != platform::InputEvent::Kind::buttonRelease))
      return;
    std::lock_guard<std::mutex> guard(lock_);
    recent_.push_back({event.time, event.button, press});
    if (recent_.size() > kKept)
      recent_.pop_front();
  });
  if (!monitoring_)
    Logging::shared().logger().error("IO",
                                     "Injected clicks cannot be told from local ones: no input monitor.");
}

InjectedButtonLog::~InjectedButtonLog() {
  if (monitor_)
    monitor_->stop();
}

bool InjectedButtonLog::find(uint64_t time, int button, bool pressed) {
  std::lock_guard<std::mutex> guard(lock_);
  for (const auto& entry : recent_)
    if (entry.time == time && entry.button == button && entry.pressed == pressed)
      return true;
  return false;
}

bool InjectedButtonLog::wasInjected(uint64_t time, int button, bool pressed) {
  if (!monitoring_)
    return false;
  if (find(time, button, pressed))
    return true;
  monitor_->sync();
  return find(time, button, pressed);
}

}  // namespace orvanta
