#include "client/media/display_change_event_source.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "client/logging/logging.h"
#include "client/media/events/streaming_events.h"
#include "client/media/physical_display_id.h"

namespace orvanta {

namespace {

ApplicationLogger& displayChangeEventSourceLogger() {
  return Logging::shared().logger();
}

std::mutex sharedLock;
std::optional<DisplayChangeEventSource::Parts> sharedParts;
std::shared_ptr<DisplayChangeEventSource> sharedInstance;

std::string screensText(const std::vector<platform::DisplayState>& displays, uint32_t displayId) {
  std::string text = "[";
  bool first = true;
  for (const auto& display : displays) {
    if (display.info.id != displayId)
      continue;
    if (!first)
      text += ", ";
    first = false;
    const auto& f = display.info.frame;
    text += display.info.name + " " + std::to_string(display.info.id) + " (" + std::to_string(f.x) + ", " +
            std::to_string(f.y) + ", " + std::to_string(f.width) + ", " + std::to_string(f.height) + ")";
  }
  return text + "]";
}

}  // namespace

std::string caseName(DisplayChangeEvent event) {
  switch (event) {
    case DisplayChangeEvent::displaySetMain:
      return "displaySetMain";
    case DisplayChangeEvent::displayAdded:
      return "displayAdded";
    case DisplayChangeEvent::displayRemoved:
      return "displayRemoved";
    case DisplayChangeEvent::resolutionChanged:
      return "resolutionChanged";
    case DisplayChangeEvent::dimensionsChanged:
      return "dimensionsChanged";
    case DisplayChangeEvent::desktopShapeChanged:
      return "desktopShapeChanged";
  }
  return "displayAdded";
}

std::string displayChangeFlagNames(uint32_t flags) {
  static constexpr std::array<std::pair<uint32_t, const char*>, 11> names = {{
      {platform::kDisplayBeginConfiguration, "beginConfigurationFlag"},
      {platform::kDisplayMoved, "movedFlag"},
      {platform::kDisplaySetMain, "setMainFlag"},
      {platform::kDisplaySetMode, "setModeFlag"},
      {platform::kDisplayAdd, "addFlag"},
      {platform::kDisplayRemove, "removeFlag"},
      {platform::kDisplayEnabled, "enabledFlag"},
      {platform::kDisplayDisabled, "disabledFlag"},
      {platform::kDisplayMirror, "mirrorFlag"},
      {platform::kDisplayUnMirror, "unMirrorFlag"},
      {platform::kDisplayDesktopShapeChanged, "desktopShapeChangedFlag"},
  }};
  std::string text;
  for (const auto& [bit, name] : names) {
    if ((flags & bit) == 0)
      continue;
    if (!text.empty())
      text += ", ";
    text += name;
  }
  return text;
}

DisplayChangeEventSource::DisplayChangeEventSource(Parts parts) : parts_(std::move(parts)) {}

DisplayChangeEventSource::~DisplayChangeEventSource() {
  if (parts_.monitor)
    parts_.monitor->stop();
}

std::shared_ptr<DisplayChangeEventSource> DisplayChangeEventSource::make(Parts parts) {
  auto source = std::shared_ptr<DisplayChangeEventSource>(new DisplayChangeEventSource(std::move(parts)));
  source->prime();
  return source;
}

void DisplayChangeEventSource::configureShared(Parts parts) {
  std::lock_guard<std::mutex> guard(sharedLock);
  sharedParts = std::move(parts);
}

std::shared_ptr<DisplayChangeEventSource> DisplayChangeEventSource::shared() {
  std::optional<Parts> parts;
  {
    std::lock_guard<std::mutex> guard(sharedLock);
    if (sharedInstance)
      return sharedInstance;
    parts = sharedParts;
  }
  if (!parts) {
    displayChangeEventSourceLogger().error(kComponent,
                                           "The display-change source was used before it was configured");
    return nullptr;
  }
  auto made = make(std::move(*parts));
  std::lock_guard<std::mutex> guard(sharedLock);
  if (!sharedInstance)
    sharedInstance = std::move(made);
  return sharedInstance;
}

void DisplayChangeEventSource::prime() {
  std::vector<platform::DisplayState> displays;
  if (parts_.monitor)
    displays = parts_.monitor->snapshot();
  for (const auto& display : displays) {
    if (display.mode)
      previousDisplayModes_[display.info.id] = *display.mode;
  }
  auto primary = std::find_if(displays.begin(), displays.end(),
                              [](const platform::DisplayState& display) { return display.info.primary; });
  uint32_t mainDisplay = primary != displays.end() ? primary->info.id
                         : displays.empty()        ? 0
                                                   : displays.front().info.id;
  debounce(DisplayChangeEvent::displaySetMain, mainDisplay);
}

std::shared_ptr<EventDispatchService> DisplayChangeEventSource::eventDispatcher() const {
  std::lock_guard<std::mutex> guard(lock_);
  return eventDispatcher_.lock();
}

void DisplayChangeEventSource::setEventDispatcher(std::weak_ptr<EventDispatchService> dispatcher) {
  std::lock_guard<std::mutex> guard(lock_);
  eventDispatcher_ = std::move(dispatcher);
}

void DisplayChangeEventSource::start() {
  for (const auto& [id, mode] : previousDisplayModes_)
    debounce(DisplayChangeEvent::displayAdded, id);
  if (parts_.monitor == nullptr)
    return;
  parts_.monitor->start(
      [weak = weak_from_this(), queue = parts_.mainQueue](const platform::DisplayChange& change) {
        if (queue == nullptr)
          return;
        queue->post([weak, change] {
          if (auto self = weak.lock())
            self->handleDisplayChange(change.displayId, change.flags);
        });
      });
}

std::optional<platform::DisplayMode> DisplayChangeEventSource::currentMode(uint32_t displayId) const {
  if (parts_.monitor == nullptr)
    return std::nullopt;
  for (const auto& display : parts_.monitor->snapshot()) {
    if (display.info.id == displayId)
      return display.mode;
  }
  return std::nullopt;
}

void DisplayChangeEventSource::handleDisplayChange(uint32_t displayId, uint32_t flags) {
  bool changed = false;
  displayChangeEventSourceLogger().trace(kComponent, "handleDisplayChange " + std::to_string(displayId) +
                                                         ": rawValue=" + std::to_string(flags) + " " +
                                                         displayChangeFlagNames(flags));
  if (flags & platform::kDisplayRemove) {
    previousDisplayModes_.erase(displayId);
    debounce(DisplayChangeEvent::displayRemoved, displayId);
    changed = true;
  }
  if (flags & platform::kDisplayAdd) {
    if (auto mode = currentMode(displayId))
      previousDisplayModes_[displayId] = *mode;
    debounce(DisplayChangeEvent::displayAdded, displayId);
    changed = true;
  }
  if (flags & platform::kDisplaySetMode) {
    if (auto mode = currentMode(displayId)) {
      auto previous = previousDisplayModes_.find(displayId);
      if (previous != previousDisplayModes_.end()) {
        const auto& old = previous->second;
        if (old.width != mode->width || old.height != mode->height) {
          debounce(DisplayChangeEvent::resolutionChanged, displayId);
          changed = true;
        } else if (std::isnan(old.refreshRate) || std::isnan(mode->refreshRate) ||
                   old.refreshRate != mode->refreshRate) {
          debounce(DisplayChangeEvent::dimensionsChanged, displayId);
          changed = true;
        }
      }
      previousDisplayModes_[displayId] = *mode;
    }
  }
  if (flags & platform::kDisplaySetMain) {
    debounce(DisplayChangeEvent::displaySetMain, displayId);
    changed = true;
  }
  if (flags & platform::kDisplayMoved) {
    displayChangeEventSourceLogger().trace(
        kComponent, "moved: " + screensText(parts_.monitor ? parts_.monitor->snapshot()
                                                           : std::vector<platform::DisplayState>{},
                                            displayId));
  }
  if (flags & platform::kDisplayDesktopShapeChanged) {
    displayChangeEventSourceLogger().trace(
        kComponent, "shapeChanged: " + screensText(parts_.monitor ? parts_.monitor->snapshot()
                                                                  : std::vector<platform::DisplayState>{},
                                                   displayId));
    debounce(DisplayChangeEvent::desktopShapeChanged, displayId);
  }
  if (!changed)
    displayChangeEventSourceLogger().trace(
        kComponent, "No meaningful change detected for display " + std::to_string(displayId));
}

void DisplayChangeEventSource::debounce(DisplayChangeEvent event, uint32_t displayId) {
  displayChangeEventSourceLogger().trace(kComponent, "Debouncing display change event " + caseName(event) +
                                                         " for Display " + std::to_string(displayId));
  auto& items = displayChangeWorkItems_[displayId];
  if (auto found = items.find(event); found != items.end())
    found->second->cancelled = true;
  auto item = std::make_shared<WorkItem>();
  items[event] = item;
  if (parts_.mainQueue) {
    parts_.mainQueue->postAfter(kDebounceInterval, [weak = weak_from_this(), item, event, displayId] {
      if (item->cancelled)
        return;
      auto self = weak.lock();
      if (self == nullptr)
        return;
      self->routeDisplayChange(event, self->eventDispatcher(), displayId);
      auto display = self->displayChangeWorkItems_.find(displayId);
      if (display != self->displayChangeWorkItems_.end()) {
        auto stored = display->second.find(event);
        if (stored != display->second.end() && stored->second == item)
          display->second.erase(stored);
        if (display->second.empty())
          self->displayChangeWorkItems_.erase(display);
      }
    });
  }
  if (items.empty())
    displayChangeWorkItems_.erase(displayId);
}

std::optional<StreamingDisplay> DisplayChangeEventSource::streamingDisplay(uint32_t displayId) const {
  if (parts_.monitor == nullptr)
    return std::nullopt;
  for (const auto& display : parts_.monitor->snapshot()) {
    if (display.info.id != displayId)
      continue;
    const auto& f = display.info.frame;
    StreamingDisplay result;
    result.id = display.info.id;
    result.resolution = {static_cast<double>(f.width), static_cast<double>(f.height)};
    result.frame = {static_cast<double>(f.x), static_cast<double>(f.y), static_cast<double>(f.width),
                    static_cast<double>(f.height)};
    result.isMirrored = display.mirrored;
    result.physicalID = physicalDisplayID(display.info);
    return result;
  }
  return std::nullopt;
}

void DisplayChangeEventSource::routeDisplayChange(DisplayChangeEvent event,
                                                  std::shared_ptr<EventDispatchService> dispatcher,
                                                  uint32_t displayId) {
  if (dispatcher == nullptr) {
    displayChangeEventSourceLogger().error(kRouterComponent, "Failed to get event dispatcher");
    return;
  }
  displayChangeEventSourceLogger().trace(kRouterComponent, "Router->DisplayChangeEventSource");
  switch (event) {
    case DisplayChangeEvent::displaySetMain:
      dispatcher->sendAsync(StreamingUserEvent{StreamingUserEvent::ScreenSelected{displayId}});
      return;
    case DisplayChangeEvent::displayRemoved:
      dispatcher->sendAsync(StreamingExternalEvent{StreamingExternalEvent::DisplayRemoved{displayId}});
      return;
    case DisplayChangeEvent::displayAdded:
    case DisplayChangeEvent::resolutionChanged:
    case DisplayChangeEvent::dimensionsChanged:
    case DisplayChangeEvent::desktopShapeChanged:
      break;
  }
  auto display = streamingDisplay(displayId);
  if (!display)
    return;
  switch (event) {
    case DisplayChangeEvent::displayAdded:
      dispatcher->sendAsync(StreamingExternalEvent{StreamingExternalEvent::DisplayAdded{*display}});
      break;
    case DisplayChangeEvent::resolutionChanged:
    case DisplayChangeEvent::dimensionsChanged:
      dispatcher->sendAsync(StreamingExternalEvent{StreamingExternalEvent::ResolutionChanged{*display}});
      break;
    case DisplayChangeEvent::desktopShapeChanged:
      dispatcher->sendAsync(StreamingExternalEvent{StreamingExternalEvent::FrameShapeChanged{*display}});
      break;
    case DisplayChangeEvent::displaySetMain:
    case DisplayChangeEvent::displayRemoved:
      break;
  }
}

}  // namespace orvanta
