#include "agent/service/event_sources.h"

#include "agent/service/tarsel_network_event_source.h"

namespace tarsel {

EventSources::EventSources(std::shared_ptr<orvanta::EventDispatchService> eventDispatcher)
    : EventSources(std::move(eventDispatcher), {std::make_shared<TarselNetworkEventSource>()}) {}

EventSources::EventSources(std::shared_ptr<orvanta::EventDispatchService> eventDispatcher,
                           std::vector<std::shared_ptr<orvanta::EventSource>> sources)
    : sources_(std::move(sources)), eventDispatcher_(std::move(eventDispatcher)) {
  for (const auto& source : sources_)
    source->setEventDispatcher(eventDispatcher_);
  for (const auto& source : sources_)
    source->start();
}

}  // namespace tarsel
