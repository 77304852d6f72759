#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "client/framework/loop/controller_event.h"
#include "client/framework/loop/update_result.h"
#include "client/media/events/streaming_events.h"
#include "client/media/events/streaming_model.h"
#include "client/transport/events/transport_model.h"

namespace orvanta {

using StreamingEvent =
    ControllerEvent<StreamingUserEvent, StreamingEffectsFeedbackEvent, StreamingExternalEvent>;
using StreamingUpdate = UpdateResult<StreamingModel, StreamingEffect>;

// What the reducer reads of the machine besides the model, taken just before each reduction.
struct StreamingReduceContext {
  // Whether the screen may be captured now.
  bool hasRecordingPermissions = true;
  // Whether the media bridge's stream runs at this moment.
  bool mediaStreamActive = false;
  // For a start: the display to share instead of the current one, which names no present screen.
  std::optional<uint32_t> startDisplay;
};

// Everything the streaming loop decides from its model and one event.
StreamingUpdate reduceStreaming(const StreamingModel& model,
                                const StreamingEvent& event,
                                const StreamingReduceContext& context);

// `displays` with every entry of the same physical monitor as `display` removed (two monitors without an
// identifier count as the same) and `display` appended; the others keep their order.
std::vector<StreamingDisplay> upsertDisplay(std::vector<StreamingDisplay> displays,
                                            const StreamingDisplay& display);

// Whether the transport can carry the stream: WebRTC connected over a connected socket, tiles over a
// connected socket, or a connected socket in a live session.
bool transportIsReady(const TransportModel& transport, bool liveSession);

}  // namespace orvanta
