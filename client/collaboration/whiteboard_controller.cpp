#include "client/collaboration/whiteboard_controller.h"

#include <utility>

namespace orvanta {

std::optional<StreamingDisplay> findStreamingDisplay(uint32_t id,
                                                     const std::vector<StreamingDisplay>& displays) {
  for (const auto& display : displays) {
    if (display.id == id)
      return display;
  }
  return std::nullopt;
}

WhiteboardController::WhiteboardController(ConstructionKey key, Options options)
    : ControllerBase(key), options_(std::move(options)) {}

void WhiteboardController::start() {
  if (options_.channel)
    options_.channel->setDelegate(weakSelf<WhiteboardController>());
  if (!options_.dataModel)
    return;
  auto weak = weakSelf<WhiteboardController>();
  if (auto streaming = options_.dataModel->modelPublisher<StreamingModel>()) {
    streaming
        ->sink([weak](const StreamingModel& model) {
          if (auto self = weak.lock())
            self->followSharedDisplay(model);
        })
        .store(observers_);
  }
  if (auto laser = options_.dataModel->modelPublisher<LaserPointerModel>()) {
    laser
        ->sink([weak](const LaserPointerModel& model) {
          if (auto self = weak.lock())
            self->followAnnotationState(model);
        })
        .store(observers_);
  }
}

void WhiteboardController::stop() {
  observers_.clear();
  onMain([](WhiteboardController& self) {
    if (self.overlayManager_)
      self.overlayManager_->closeOverlay();
  });
}

void WhiteboardController::onMain(std::function<void(WhiteboardController&)> work) {
  if (!options_.mainQueue)
    return;
  options_.mainQueue->post([weak = weakSelf<WhiteboardController>(), work = std::move(work)] {
    if (auto self = weak.lock())
      work(*self);
  });
}

void WhiteboardController::followSharedDisplay(const StreamingModel& model) {
  onMain([model](WhiteboardController& self) {
    self.currentDisplay_ = findStreamingDisplay(model.currentDisplayID, model.displays);
    if (!self.overlayManager_)
      return;
    if (model.state.kind == StreamingModel::StreamingState::Kind::active)
      self.overlayManager_->showOverlay(self.currentDisplay_);
    else
      self.overlayManager_->hideOverlay();
  });
}

void WhiteboardController::followAnnotationState(const LaserPointerModel& model) {
  if (model.started)
    return;
  onMain([](WhiteboardController& self) {
    if (self.overlayManager_)
      self.overlayManager_->clearShapes();
  });
}

void WhiteboardController::didReceiveShapes(const WhiteboardShapeMessage& shape) {
  onMain([shape](WhiteboardController& self) {
    if (!self.currentDisplay_ && self.options_.dataModel) {
      if (auto streaming = self.options_.dataModel->model<StreamingModel>())
        self.currentDisplay_ = findStreamingDisplay(streaming->currentDisplayID, streaming->displays);
    }
    if (!self.overlayManager_)
      return;
    self.overlayManager_->showOverlay(self.currentDisplay_);
    self.overlayManager_->drawShape(shape);
  });
}

void WhiteboardController::didRemoveShape(const std::string& identifier) {
  onMain([identifier](WhiteboardController& self) {
    if (self.overlayManager_)
      self.overlayManager_->removeShape(identifier);
  });
}

}  // namespace orvanta
