#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/input/input_monitor.h"

namespace orvanta {

// Tells whether a button event a toolkit delivered was injected, by its server time: toolkits report the master
// pointer as the device of X button events, not the slave it came from, so the injected ones are recognised by
// the input monitor's record of injected presses and releases at the same time stamp. A local click within the
// same millisecond as an injected one of the same button would count as injected.
//
// Thread: any.
class InjectedButtonLog final {
 public:
  // Starts the monitor; without it (start failed) every event counts as local.
  explicit InjectedButtonLog(std::shared_ptr<platform::InputMonitor> monitor);
  ~InjectedButtonLog();
  InjectedButtonLog(const InjectedButtonLog&) = delete;
  InjectedButtonLog& operator=(const InjectedButtonLog&) = delete;

  // Whether an injected press (or release) of X button `button` (1 left, 2 middle, 3 right) at server time
  // `time` (milliseconds) was seen. The toolkit's event may arrive before the monitor's: when nothing matches,
  // the monitor is brought up to date (one round trip) and asked again.
  bool wasInjected(uint64_t time, int button, bool pressed);

  bool monitoring() const { return monitoring_; }

 private:
  struct Entry {
    uint64_t time;
    int button;
    bool pressed;
  };
  bool find(uint64_t time, int button, bool pressed);

  std::shared_ptr<platform::InputMonitor> monitor_;
  bool monitoring_ = false;
  std::mutex lock_;
  std::deque<Entry> recent_;
};

}  // namespace orvanta
