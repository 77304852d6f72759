#include "client/control/event_sources.h"

#include "client/control/network_event_source.h"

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
  // The display-change source of the screen-sharing subsystem joins this list, after the network source, once
  // it exists.
  return {std::make_shared<NetworkEventSource>()};
}

}  // namespace orvanta
