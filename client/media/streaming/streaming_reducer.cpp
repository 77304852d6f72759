#include "client/media/streaming/streaming_reducer.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace orvanta {

namespace {

using Effect = StreamingEffect;
using Kind = StreamingModel::StreamingState::Kind;
using Brief = BrieflogEvent::Kind;

Effect report(Brief kind) {
  return Effect{Effect::ReportStatus{BrieflogEvent(kind)}};
}

Effect report(BrieflogEvent event) {
  return Effect{Effect::ReportStatus{std::move(event)}};
}

StreamingModel withState(StreamingModel model, Kind kind, std::string reason = {}) {
  model.state.kind = kind;
  model.state.reason = std::move(reason);
  return model;
}

StreamingUpdate reduceUser(StreamingModel model, const StreamingUserEvent& event) {
  return std::visit(
      [&](const auto& item) -> StreamingUpdate {
        using T = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<T, StreamingUserEvent::ScreenSelected>) {
          model.currentDisplayID = item.displayNumber;
          return StreamingUpdate::next(std::move(model),
                                       {Effect{Effect::NotifyScreenSelection{item.displayNumber}},
                                        report(BrieflogEvent::screenSelected(item.displayNumber))});
        }
      },
      event.value);
}

StreamingUpdate reduceExternal(StreamingModel model,
                               const StreamingExternalEvent& event,
                               const StreamingReduceContext& context) {
  using X = StreamingExternalEvent;
  return std::visit(
      [&](const auto& item) -> StreamingUpdate {
        using T = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<T, X::Start>) {
          if (context.startDisplay)
            model.currentDisplayID = *context.startDisplay;
          return StreamingUpdate::next(
              withState(std::move(model), Kind::starting),
              {Effect{Effect::Start{item.withStreaming}}, Effect{Effect::PrepareChannels{}}});
        } else if constexpr (std::is_same_v<T, X::DisplayAdded>) {
          model.displays = upsertDisplay(std::move(model.displays), item.display);
          return StreamingUpdate::next(std::move(model), {Effect{Effect::HandleDisplayChange{}}});
        } else if constexpr (std::is_same_v<T, X::DisplayRemoved>) {
          std::erase_if(model.displays,
                        [&](const StreamingDisplay& display) { return display.id == item.displayID; });
          return StreamingUpdate::next(std::move(model), {Effect{Effect::HandleDisplayChange{}}});
        } else if constexpr (std::is_same_v<T, X::ResolutionChanged>) {
          model.displays = upsertDisplay(std::move(model.displays), item.display);
          // The room settings list every display with its size: the technician's list follows the new mode.
          return StreamingUpdate::next(std::move(model), {Effect{Effect::UpdateResolution{item.display}},
                                                          Effect{Effect::UpdateRoomSettings{}}});
        } else if constexpr (std::is_same_v<T, X::FrameShapeChanged>) {
          model.displays = upsertDisplay(std::move(model.displays), item.display);
          return StreamingUpdate::next(std::move(model));
        } else if constexpr (std::is_same_v<T, X::Reset>) {
          return StreamingUpdate::next(withState(std::move(model), Kind::initial), {Effect{Effect::Reset{}}});
        } else if constexpr (std::is_same_v<T, X::StopStreaming>) {
          return StreamingUpdate::next(withState(std::move(model), Kind::stopping),
                                       {Effect{Effect::StopStreaming{}}});
        } else if constexpr (std::is_same_v<T, X::PauseStreaming>) {
          return StreamingUpdate::next(withState(std::move(model), Kind::pausing),
                                       {Effect{Effect::PauseStreaming{}}});
        } else {
          static_assert(std::is_same_v<T, X::ResumeStreaming>);
          return StreamingUpdate::next(withState(std::move(model), Kind::resuming),
                                       {Effect{Effect::ResumeStreaming{}}});
        }
      },
      event.value);
}

StreamingUpdate reduceFeedback(StreamingModel model,
                               const StreamingEffectsFeedbackEvent& event,
                               const StreamingReduceContext& context) {
  using F = StreamingEffectsFeedbackEvent;
  return std::visit(
      [&](const auto& item) -> StreamingUpdate {
        using T = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<T, F::DidChangeScreenSelection>) {
          model.currentDisplayID = item.displayNumber;
          return StreamingUpdate::next(std::move(model),
                                       {Effect{Effect::NotifyScreenSelection{item.displayNumber}},
                                        report(BrieflogEvent::screenChanged(item.displayNumber))});
        } else if constexpr (std::is_same_v<T, F::DidChangeFPS>) {
          model.fps = item.fps;
          return StreamingUpdate::next(std::move(model));
        } else if constexpr (std::is_same_v<T, F::FailedToStartStream>) {
          return StreamingUpdate::next(withState(std::move(model), Kind::failed, item.reason),
                                       {report(Brief::streamFailed)});
        } else if constexpr (std::is_same_v<T, F::DidStopStreaming>) {
          return StreamingUpdate::next(withState(std::move(model), Kind::stopped));
        } else if constexpr (std::is_same_v<T, F::DidPauseStreaming>) {
          return StreamingUpdate::next(withState(std::move(model), Kind::paused),
                                       {report(Brief::streamPaused)});
        } else if constexpr (std::is_same_v<T, F::DidResumeStreaming>) {
          return StreamingUpdate::next(withState(std::move(model), Kind::active),
                                       {report(Brief::streamResumed)});
        } else {
          static_assert(std::is_same_v<T, F::TransportCreated>);
          // Readiness is reported on every transport change; only the first one while starting counts.
          if (model.state.kind != Kind::starting)
            return StreamingUpdate::noChange();
          std::vector<Effect> effects;
          if (context.mediaStreamActive)
            effects.push_back(report(Brief::streamStarted));
          return StreamingUpdate::next(withState(std::move(model), Kind::active), std::move(effects));
        }
      },
      event.value);
}

}  // namespace

std::vector<StreamingDisplay> upsertDisplay(std::vector<StreamingDisplay> displays,
                                            const StreamingDisplay& display) {
  std::erase_if(displays,
                [&](const StreamingDisplay& entry) { return entry.physicalID == display.physicalID; });
  displays.push_back(display);
  return displays;
}

bool transportIsReady(const TransportModel& transport, bool liveSession) {
  using Type = TransportModel::StreamingTransportType;
  const bool socketConnected = transport.socketState == platform::socketio::SocketIoStatus::connected;
  if (!socketConnected)
    return false;
  if (transport.type == Type::webrtc && transport.webrtcState == MediaConnectionState::connected)
    return true;
  return transport.type == Type::socket || liveSession;
}

StreamingUpdate reduceStreaming(const StreamingModel& model,
                                const StreamingEvent& event,
                                const StreamingReduceContext& context) {
  StreamingModel next = model;
  next.hasRecordingPermissions = context.hasRecordingPermissions;
  switch (event.value.index()) {
    case 0:
      return reduceUser(std::move(next), std::get<0>(event.value));
    case 1:
      return reduceFeedback(std::move(next), std::get<1>(event.value), context);
    case 2:
      return reduceExternal(std::move(next), std::get<2>(event.value), context);
  }
  return StreamingUpdate::noChange();
}

}  // namespace orvanta
