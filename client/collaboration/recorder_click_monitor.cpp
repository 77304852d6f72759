#include "client/collaboration/recorder_click_monitor.h"

#include <unistd.h>

#include <utility>

#include "client/logging/logging.h"
#include "platform/x11/display_list.h"

namespace orvanta {

namespace {

using Kind = platform::InputEvent::Kind;

// Stops the monitor when the loop lets go of the handle.
struct MonitorHandle {
  std::unique_ptr<platform::InputMonitor> monitor;
  ~MonitorHandle() {
    if (monitor)
      monitor->stop();
  }
};

}  // namespace

std::optional<RecordedClick> recordedClick(const platform::InputEvent& event,
                                           bool onOwnWindow,
                                           const PrimaryMonitorOrigin& primary) {
  if ((event.kind != Kind::buttonPress && event.kind != Kind::buttonRelease) || !event.hasPosition)
    return std::nullopt;
  uint64_t type = 0;
  if (event.button == 1)
    type = 1;
  else if (event.button == 3)
    type = 3;
  else
    return std::nullopt;
  if (event.kind == Kind::buttonRelease)
    ++type;
  return RecordedClick{
      .isLocal = onOwnWindow,
      .eventType = type,
      .x = static_cast<double>(event.rootX) - primary.left,
      .y = primary.bottom - static_cast<double>(event.rootY),
      .marker = event.injected ? 1 : 0,
  };
}

RecorderClickSources x11RecorderClickSources() {
  std::shared_ptr<platform::DisplayList> displays = platform::makeX11DisplayList();
  return RecorderClickSources{
      .makeMonitor = [] { return platform::makeX11InputMonitor(); },
      .windows = platform::makeX11PointerWindows(),
      .primaryMonitor =
          [displays] {
            // The primary monitor comes first; without XRandR monitors the origin is the screen's.
            const auto list = displays ? displays->displays() : std::vector<platform::DisplayInfo>{};
            if (list.empty())
              return PrimaryMonitorOrigin{};
            const auto& frame = list.front().frame;
            return PrimaryMonitorOrigin{.left = static_cast<double>(frame.x),
                                        .bottom = static_cast<double>(frame.y) + frame.height};
          },
      .ownProcess = ::getpid(),
  };
}

EnhancedLoggingController::ClickMonitor recorderClickMonitor(RecorderClickSources sources) {
  return [sources = std::move(sources)](
             std::function<void(const RecordedClick&)> handler) -> std::shared_ptr<void> {
    auto handle = std::make_shared<MonitorHandle>();
    handle->monitor = sources.makeMonitor ? sources.makeMonitor() : nullptr;
    if (!handle->monitor) {
      Logging::shared().logger().error(EnhancedLoggingController::kServiceLogComponent,
                                       "No input monitor: clicks are not recorded");
      return handle;
    }
    const auto primary = sources.primaryMonitor ? sources.primaryMonitor() : PrimaryMonitorOrigin{};
    const bool started =
        handle->monitor->start([windows = sources.windows, own = sources.ownProcess, primary,
                                handler = std::move(handler)](const platform::InputEvent& event) {
          if (event.kind != Kind::buttonPress && event.kind != Kind::buttonRelease)
            return;
          const bool onOwnWindow =
              windows && event.hasPosition && windows->processAt(event.rootX, event.rootY) == own;
          if (auto click = recordedClick(event, onOwnWindow, primary))
            handler(*click);
        });
    if (!started) {
      Logging::shared().logger().error(EnhancedLoggingController::kServiceLogComponent,
                                       "The input monitor did not start: clicks are not recorded");
      handle->monitor.reset();
    }
    return handle;
  };
}

}  // namespace orvanta
