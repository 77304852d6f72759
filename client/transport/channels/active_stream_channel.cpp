#include "client/transport/channels/active_stream_channel.h"

#include <string>

#include "client/framework/services/data_model_service.h"
#include "client/framework/services/services.h"
#include "client/logging/logging.h"
#include "client/media/events/streaming_model.h"
#include "client/transport/channels/programming_error.h"

namespace orvanta {

void ActiveStreamChannel::pubEventHandler(const Json& data, const Ack& ack) {
  auto provider = services().lock();
  auto registry = provider ? provider->services() : nullptr;
  auto models = registry ? registry->dataModel() : nullptr;
  if (!models)
    stopOnProgrammingError(wireName(),
                           "Channel " + std::string(caseName()) + ": there is no data model service.");
  const auto streaming = models->model<StreamingModel>();
  if (streaming && streaming->state.kind == StreamingModel::StreamingState::Kind::active)
    pubActiveStreamEventHandler(data, ack);
}

void ActiveStreamChannel::pubActiveStreamEventHandler(const Json&, const Ack&) {
  Logging::shared().logger().info(wireName(), "Pub Active Stream Event Handler");
}

}  // namespace orvanta
