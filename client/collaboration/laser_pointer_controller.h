#pragma once

#include <functional>
#include <memory>

#include "client/collaboration/events/laser_pointer_events.h"
#include "client/collaboration/events/laser_pointer_model.h"
#include "client/collaboration/laser_pointer_service.h"
#include "client/framework/controllers/controller_with_event_handlers.h"
#include "client/framework/observe/cancellable.h"
#include "client/framework/services/data_model_service.h"
#include "client/framework/services/services.h"
#include "client/media/events/streaming_model.h"
#include "client/transport/channels/laser_pointer_channel.h"

namespace orvanta {

using LaserPointerControllerBase = ControllerWithEventHandlers<LaserPointerModel,
                                                               NoUserEvent,
                                                               LaserPointerEffectsFeedbackEvent,
                                                               LaserPointerExternalEvent,
                                                               LaserPointerEffect>;

// Whether annotation is on, since when and on which display.
LaserPointerControllerBase::Result reduceLaserPointer(const LaserPointerModel& model,
                                                      const LaserPointerControllerBase::Event& event);

// The technician's pointer: starts and stops with the session loop's annotation events, closes the pointer
// window when the shared display changes, and turns the technician's positions (top-left origin on the
// shared display) into the overlay's (bottom-left origin).
class LaserPointerController final : public LaserPointerControllerBase, public LaserPointerChannelDelegate {
 public:
  static constexpr const char* kBriefLogComponent = "Laser Pointer Controller";

  struct Options {
    std::shared_ptr<LaserPointerChannel> channel;
    std::shared_ptr<DataModelService> dataModel;
    std::shared_ptr<LaserPointerService> laserPointer;
    // The brief activity log's "annotation enabled" line; the shared logger's brief log when empty.
    std::function<void()> reportAnnotationEnabled{};
    std::function<LaserPointerModel::Clock::time_point()> now = [] {
      return LaserPointerModel::Clock::now();
    };
    std::weak_ptr<Services> services{};  // for the loop logger
  };

  LaserPointerController(ConstructionKey key, Options options);

  ControllerKind kind() const override { return ControllerKind::laserPointer; }
  void start() override;
  void stop() override;

  void movePointer(double x, double y) override;
  void pulsePointer(double x, double y) override;

  // (x, height of the shared display − y); y unchanged while no shared display is known.
  std::pair<double, double> screenPoint(double x, double y) const;

 private:
  EffectRouter<LaserPointerEffect> effectRouter() override;
  std::weak_ptr<Services> loopLoggerServices() const override { return options_.services; }
  void followDisplayChange(const StreamingModel& model);
  std::optional<StreamingModel> streamingModel() const;

  const Options options_;
  CancellableSet observers_;
};

}  // namespace orvanta
