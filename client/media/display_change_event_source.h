#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/main_queue.h"
#include "client/framework/services/event_source.h"
#include "client/media/events/streaming_display.h"
#include "platform/x11/display_configuration.h"

namespace orvanta {

enum class DisplayChangeEvent {
  displaySetMain,
  displayAdded,
  displayRemoved,
  resolutionChanged,
  dimensionsChanged,
  desktopShapeChanged
};
std::string caseName(DisplayChangeEvent event);

// The names of the set change flags, in flag order, joined by ", ".
std::string displayChangeFlagNames(uint32_t flags);

// Turns display reconfigurations into events of the streaming loop: a display added, removed, changed in
// resolution or refresh rate, changed in desktop shape, or made the main display. Each (display, kind) pair
// is delivered 0.5 s after its last occurrence, on the main queue, so a burst arrives as one event per
// display and kind. All bookkeeping runs on the main queue.
class DisplayChangeEventSource final : public EventSource,
                                       public std::enable_shared_from_this<DisplayChangeEventSource> {
 public:
  struct Parts {
    std::shared_ptr<platform::DisplayConfigurationMonitor> monitor;
    std::shared_ptr<MainQueue> mainQueue;
  };

  static constexpr const char* kComponent = "DisplayChange Event Source";
  static constexpr const char* kRouterComponent = "DisplayChange Event Router";
  static constexpr std::chrono::milliseconds kDebounceInterval{500};

  // Reads the displays and their modes and schedules `displaySetMain` for the main display.
  static std::shared_ptr<DisplayChangeEventSource> make(Parts parts);

  // The process-wide instance, made on first use from the parts given to `configureShared` (the composition
  // root gives the X11 monitor and the Qt main queue); null, with an error logged, before that.
  static void configureShared(Parts parts);
  static std::shared_ptr<DisplayChangeEventSource> shared();

  ~DisplayChangeEventSource() override;

  std::shared_ptr<EventDispatchService> eventDispatcher() const override;
  void setEventDispatcher(std::weak_ptr<EventDispatchService> dispatcher) override;
  // Schedules `displayAdded` for every display with a mode, then watches the configuration.
  void start() override;

  // Main queue only.
  void handleDisplayChange(uint32_t displayId, uint32_t flags);
  void debounce(DisplayChangeEvent event, uint32_t displayId);
  void routeDisplayChange(DisplayChangeEvent event,
                          std::shared_ptr<EventDispatchService> dispatcher,
                          uint32_t displayId);

  // The display as the streaming loop sees it, from the configuration now; none when it is gone.
  std::optional<StreamingDisplay> streamingDisplay(uint32_t displayId) const;

 private:
  struct WorkItem {
    bool cancelled = false;  // main queue only
  };

  explicit DisplayChangeEventSource(Parts parts);
  void prime();
  std::optional<platform::DisplayMode> currentMode(uint32_t displayId) const;

  Parts parts_;
  mutable std::mutex lock_;  // the dispatcher
  std::weak_ptr<EventDispatchService> eventDispatcher_;
  // Main queue only.
  std::map<uint32_t, std::map<DisplayChangeEvent, std::shared_ptr<WorkItem>>> displayChangeWorkItems_;
  std::map<uint32_t, platform::DisplayMode> previousDisplayModes_;
};

}  // namespace orvanta
