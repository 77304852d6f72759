#include "client/collaboration/laser_pointer_controller.h"

#include "client/framework/models/brieflog_event.h"

#include <utility>

#include "client/media/events/streaming_model.h"

namespace orvanta {

LaserPointerControllerBase::Result reduceLaserPointer(const LaserPointerModel& model,
                                                      const LaserPointerControllerBase::Event& event) {
  using Result = LaserPointerControllerBase::Result;
  using Effect = LaserPointerEffect;
  if (const auto* external = std::get_if<2>(&event.value)) {
    if (std::holds_alternative<LaserPointerExternalEvent::Start>(external->value))
      return Result::effectsOnly({Effect{Effect::Start{}}, Effect{Effect::ReportAnnotationEnabled{}}});
    if (std::holds_alternative<LaserPointerExternalEvent::Stop>(external->value))
      return Result::effectsOnly({Effect{Effect::Stop{}}});
    return {};  // network changes are accepted and ignored
  }
  if (const auto* feedback = std::get_if<1>(&event.value)) {
    LaserPointerModel next = model;
    if (const auto* started = std::get_if<LaserPointerEffectsFeedbackEvent::DidStart>(&feedback->value)) {
      next.started = true;
      next.startDate = started->now;
      next.screenId = started->currentDisplayId;
      return Result::next(std::move(next));
    }
    if (const auto* stopped = std::get_if<LaserPointerEffectsFeedbackEvent::DidStop>(&feedback->value)) {
      next.started = false;
      next.startDate = stopped->now;
      next.screenId.reset();
      return Result::next(std::move(next));
    }
    const auto& change = std::get<LaserPointerEffectsFeedbackEvent::DidChangeScreen>(feedback->value);
    next.screenId = change.displayId;
    return Result::next(std::move(next), {Effect{Effect::Invalidate{}}});
  }
  return {};
}

LaserPointerController::LaserPointerController(ConstructionKey key, Options options)
    : LaserPointerControllerBase(key, &reduceLaserPointer), options_(std::move(options)) {}

void LaserPointerController::start() {
  if (options_.channel)
    options_.channel->setDelegate(weakSelf<LaserPointerController>());
  if (!options_.dataModel)
    return;
  if (auto streaming = options_.dataModel->modelPublisher<StreamingModel>()) {
    streaming
        ->sink([weak = weakSelf<LaserPointerController>()](const StreamingModel& model) {
          if (auto self = weak.lock())
            self->followDisplayChange(model);
        })
        .store(observers_);
  }
}

void LaserPointerController::stop() {
  observers_.clear();
  LaserPointerControllerBase::stop();
}

std::optional<StreamingModel> LaserPointerController::streamingModel() const {
  return options_.dataModel ? options_.dataModel->model<StreamingModel>() : std::nullopt;
}

void LaserPointerController::followDisplayChange(const StreamingModel& streaming) {
  // The published snapshot: safe to read from the streaming loop's thread.
  const auto current = modelSnapshot();
  if (current && current->screenId && *current->screenId != streaming.currentDisplayID)
    dispatchEvent(LaserPointerEffectsFeedbackEvent{
        LaserPointerEffectsFeedbackEvent::DidChangeScreen{streaming.currentDisplayID}});
}

std::pair<double, double> LaserPointerController::screenPoint(double x, double y) const {
  const auto streaming = streamingModel();
  if (!streaming)
    return {x, y};
  for (const auto& display : streaming->displays) {
    if (display.id == streaming->currentDisplayID)
      return {x, display.frame.height - y};
  }
  return {x, y};
}

void LaserPointerController::movePointer(double x, double y) {
  if (!options_.laserPointer)
    return;
  const auto [sx, sy] = screenPoint(x, y);
  options_.laserPointer->movePointer(sx, sy);
}

void LaserPointerController::pulsePointer(double x, double y) {
  if (!options_.laserPointer)
    return;
  const auto [sx, sy] = screenPoint(x, y);
  options_.laserPointer->pulsePointer(sx, sy);
}

EffectRouter<LaserPointerEffect> LaserPointerController::effectRouter() {
  using Feedback = LaserPointerEffectsFeedbackEvent;
  EffectRouter<LaserPointerEffect> router;
  auto weak = weakSelf<LaserPointerController>();
  router.on<LaserPointerEffect::Start>([weak] {
    if (auto self = weak.lock()) {
      const auto streaming = self->streamingModel();
      self->dispatchEvent(
          Feedback{Feedback::DidStart{self->options_.now(), streaming ? streaming->currentDisplayID : 0u}});
    }
  });
  router.on<LaserPointerEffect::Stop>([weak] {
    if (auto self = weak.lock()) {
      if (self->options_.laserPointer)
        self->options_.laserPointer->hidePointer();
      self->dispatchEvent(Feedback{Feedback::DidStop{self->options_.now()}});
    }
  });
  router.on<LaserPointerEffect::Invalidate>([weak] {
    if (auto self = weak.lock())
      if (self->options_.laserPointer)
        self->options_.laserPointer->closePointer();
  });
  router.on<LaserPointerEffect::ReportAnnotationEnabled>([weak] {
    auto self = weak.lock();
    if (!self)
      return;
    if (self->options_.reportAnnotationEnabled)
      self->options_.reportAnnotationEnabled();
    else
      logBrief(kBriefLogComponent, BrieflogEvent(BrieflogEvent::Kind::annotationEnabled));
  });
  return router;
}

}  // namespace orvanta
