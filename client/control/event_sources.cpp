#include "client/control/event_sources.h"

#include "client/control/network_event_source.h"
#include "client/media/display_change_event_source.h"

namespace orvanta {

EventSources::EventSources(std::shared_ptr<EventDispatchService> eventDispatcher)
    : EventSources(std::move(eventDispatcher), defaultSources()) {}

EventSources::EventSources(std::shared_ptr<EventDispatchService> eventDispatcher,
                           std::vector<std::shared_ptr<EventSource>> sources)
    : eventDispatcher_(std::move(eventDispatcher)) {
  sources_ = std::move(sources);
  for (const auto& source : sources_)
    source->setEventDispatcher(eventDispatcher_);
  for (const auto& source : sources_)
    source->start();
}

std::vector<std::shared_ptr<EventSource>> EventSources::defaultSources() {
  std::vector<std::shared_ptr<EventSource>> sources{std::make_shared<NetworkEventSource>()};
  // Null, with the error logged, when the program gave it no display configuration to watch.
  if (auto displays = DisplayChangeEventSource::shared())
    sources.push_back(std::move(displays));
  return sources;
}

}  // namespace orvanta
