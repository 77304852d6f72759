#pragma once

#include <memory>
#include <optional>

#include "base/main_queue.h"
#include "client/collaboration/events/laser_pointer_model.h"
#include "client/collaboration/whiteboard_overlay_managing.h"
#include "client/framework/controllers/controller_base.h"
#include "client/framework/observe/cancellable.h"
#include "client/framework/services/data_model_service.h"
#include "client/media/events/streaming_model.h"
#include "client/transport/channels/whiteboard_channel.h"

namespace orvanta {

// Shows the technicians' drawing over the shared display: follows which display is shared and whether it
// streams (the overlay is hidden and emptied while it does not), wipes the drawing when annotation ends, and
// hands each shape and removal from the "whiteboard" channel to the overlay. Everything that touches the
// shared display or the overlay runs on the main queue, in the order it was handed over.
class WhiteboardController final : public ControllerBase, public WhiteboardChannelDelegate {
 public:
  static constexpr const char* kLogComponent = "Whiteboard";

  struct Options {
    std::shared_ptr<WhiteboardChannel> channel;
    std::shared_ptr<DataModelService> dataModel;
    MainQueue* mainQueue = nullptr;
  };

  WhiteboardController(ConstructionKey key, Options options);

  ControllerKind kind() const override { return ControllerKind::whiteboard; }
  void start() override;
  // Ends both subscriptions and closes the overlay.
  void stop() override;

  // Set by the application while it starts; without one the controller follows the display but shows
  // nothing. Main thread.
  void setOverlayManager(std::shared_ptr<WhiteboardOverlayManaging> manager) {
    overlayManager_ = std::move(manager);
  }

  void didReceiveShapes(const WhiteboardShapeMessage& shape) override;
  void didRemoveShape(const std::string& identifier) override;

  // Main thread.
  const std::optional<StreamingDisplay>& currentDisplay() const { return currentDisplay_; }

 private:
  void onMain(std::function<void(WhiteboardController&)> work);
  void followSharedDisplay(const StreamingModel& model);
  void followAnnotationState(const LaserPointerModel& model);

  const Options options_;
  CancellableSet observers_;
  // Main thread only.
  std::shared_ptr<WhiteboardOverlayManaging> overlayManager_;
  std::optional<StreamingDisplay> currentDisplay_;
};

// The display of `displays` with that id.
std::optional<StreamingDisplay> findStreamingDisplay(uint32_t id,
                                                     const std::vector<StreamingDisplay>& displays);

}  // namespace orvanta
