#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/input/input_monitor.h"

namespace orvanta {

// Tells whether a button or key event a toolkit delivered was injected, by its server time: toolkits report the
// master device of X events, not the slave they came from (and key events carry no device at all), so the
// injected ones are recognised by the input monitor's record of injected presses and releases at the same time
// stamp. A local press within the same millisecond as an injected one of the same button or key would count
// as injected.
//
// Thread: any.
class InjectedInputLog final {
 public:
  // Starts the monitor; without it (start failed) every event counts as local.
  explicit InjectedInputLog(std::shared_ptr<platform::InputMonitor> monitor);
  ~InjectedInputLog();
  InjectedInputLog(const InjectedInputLog&) = delete;
  InjectedInputLog& operator=(const InjectedInputLog&) = delete;

  // Whether an injected press (or release) of X button `button` (1 left, 2 middle, 3 right) at server time
  // `time` (milliseconds) was seen. The toolkit's event may arrive before the monitor's: when nothing matches,
  // the monitor is brought up to date (one round trip) and asked again.
  bool wasInjected(uint64_t time, int button, bool pressed);
  // The same for a press (or release) of the key with X keycode `keycode`.
  bool wasInjectedKey(uint64_t time, uint32_t keycode, bool pressed);

  bool monitoring() const { return monitoring_; }

 private:
  struct Entry {
    uint64_t time;
    bool key;
    uint32_t code;  // the button, or the keycode
    bool pressed;
  };
  bool find(const Entry& wanted);
  bool seen(const Entry& wanted);

  std::shared_ptr<platform::InputMonitor> monitor_;
  bool monitoring_ = false;
  std::mutex lock_;
  std::deque<Entry> recent_;
};

}  // namespace orvanta
