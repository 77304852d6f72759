#include "client/media/input/injected_input_log.h"

#include "client/logging/logging.h"

namespace orvanta {

namespace {
// Enough for the clicks and keys a toolkit can still be holding when their record arrives.
constexpr size_t kKept = 64;
}  // namespace

InjectedInputLog::InjectedInputLog(std::shared_ptr<platform::InputMonitor> monitor)
    : monitor_(std::move(monitor)) {
  if (!monitor_)
    return;
  monitoring_ = monitor_->start([this](const platform::InputEvent& event) {
    using Kind = platform::InputEvent::Kind;
    if (!event.injected || event.kind == Kind::motion)
      return;
    const bool key = event.kind == Kind::keyPress || event.kind == Kind::keyRelease;
    const bool pressed = event.kind == Kind::keyPress || event.kind == Kind::buttonPress;
    std::lock_guard<std::mutex> guard(lock_);
    recent_.push_back({event.time, key, key ? event.keycode : static_cast<uint32_t>(event.button), pressed});
    if (recent_.size() > kKept)
      recent_.pop_front();
  });
  if (!monitoring_)
    Logging::shared().logger().error(
        "IO", "Injected clicks and keys cannot be told from local ones: no input monitor.");
}

InjectedInputLog::~InjectedInputLog() {
  if (monitor_)
    monitor_->stop();
}

bool InjectedInputLog::find(const Entry& wanted) {
  std::lock_guard<std::mutex> guard(lock_);
  for (const auto& entry : recent_)
    if (entry.time == wanted.time && entry.key == wanted.key && entry.code == wanted.code &&
        entry.pressed == wanted.pressed)
      return true;
  return false;
}

bool InjectedInputLog::seen(const Entry& wanted) {
  if (!monitoring_)
    return false;
  if (find(wanted))
    return true;
  monitor_->sync();
  return find(wanted);
}

bool InjectedInputLog::wasInjected(uint64_t time, int button, bool pressed) {
  return seen({time, false, static_cast<uint32_t>(button), pressed});
}

bool InjectedInputLog::wasInjectedKey(uint64_t time, uint32_t keycode, bool pressed) {
  return seen({time, true, keycode, pressed});
}

}  // namespace orvanta
