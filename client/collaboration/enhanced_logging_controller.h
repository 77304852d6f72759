#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "base/scheduler.h"
#include "client/collaboration/events/enhanced_logging_events.h"
#include "client/collaboration/events/enhanced_logging_model.h"
#include "client/collaboration/the_enhanced_logging_service.h"
#include "client/framework/controllers/controller_with_event_handlers.h"
#include "client/framework/models/session_model.h"
#include "client/framework/observe/cancellable.h"
#include "client/framework/services/data_model_service.h"
#include "client/framework/services/services.h"
#include "client/media/events/streaming_model.h"
#include "client/transport/channels/enhanced_log_channel.h"

namespace orvanta {

using EnhancedLoggingControllerBase = ControllerWithEventHandlers<EnhancedLoggingModel,
                                                                  NoUserEvent,
                                                                  EnhancedLoggingEffectsFeedbackEvent,
                                                                  EnhancedLoggingExternalEvent,
                                                                  EnhancedLoggingEffect>;

EnhancedLoggingControllerBase::Result reduceEnhancedLogging(
    const EnhancedLoggingModel& model,
    const EnhancedLoggingControllerBase::Event& event);

// Whether a session-model value starts recording: a support configuration with the summary enabled, a
// started session with at least one technician present, and the loop not recording already.
bool sessionStartsRecording(const SessionModel& session, EnhancedLoggingModel::EnhancedLoggingState state);

// One mouse button event for the recorder: 1 left down, 2 left up, 3 right down, 4 right up; the pointer in
// global coordinates with the origin at the bottom left of the primary monitor; marker 1 for remote-control
// input, 0 for the user's own, -1 when the event carries none.
struct RecordedClick {
  bool isLocal = false;
  uint64_t eventType = 0;
  double x = 0;
  double y = 0;
  int64_t marker = -1;
};

// Has the activity recorder record the session while its configuration asks for it: connects, starts
// recording with the session's identifier and exclusions, tells the recorder the shared display, forwards
// mouse clicks, uploads every chunk on the "enhanced_log" channel and reports it synced or not, and stops when
// the session loop says so. The session loop waits for `stopped`, so every stop path ends there: the answer
// to the stop request is awaited 10 s at most.
class EnhancedLoggingController final : public EnhancedLoggingControllerBase,
                                        public RecorderLifecycleDelegate {
 public:
  static constexpr const char* kServiceLogComponent = "Enhanced Logging Service";
  static constexpr std::chrono::seconds kStopAnswerTimeout{10};

  // Starts watching mouse buttons for the recorder; the handle stops it when released.
  using ClickMonitor = std::function<std::shared_ptr<void>(std::function<void(const RecordedClick&)>)>;

  struct Options {
    std::shared_ptr<TheEnhancedLoggingService> enhancedLogging;
    std::shared_ptr<DataModelService> dataModel;
    std::shared_ptr<EnhancedLogChannel> channel;
    std::shared_ptr<Scheduler> scheduler;  // the system scheduler when null
    ClickMonitor clickMonitor;
    std::weak_ptr<Services> services{};  // for the loop logger
  };

  EnhancedLoggingController(ConstructionKey key, Options options);

  ControllerKind kind() const override { return ControllerKind::enhancedLogging; }
  void start() override;
  void stop() override;

  void restartAfterInterruption() override;

 private:
  EffectRouter<EnhancedLoggingEffect> effectRouter() override;
  std::weak_ptr<Services> loopLoggerServices() const override { return options_.services; }

  void startEffect();
  void startRecording(const std::shared_ptr<RecorderConnection>& connection);
  void stopEffect(bool recording);
  void observeSharedDisplay(const std::shared_ptr<RecorderConnection>& connection);
  void handleChunk(const RecorderChunk& chunk);
  void feed(EnhancedLoggingEffectsFeedbackEvent event);

  const Options options_;
  const std::shared_ptr<Scheduler> scheduler_;
  std::mutex mutex_;
  CancellableSet sessionStateObservers_;
  CancellableSet sharedDisplayObservers_;  // guarded by mutex_
  std::shared_ptr<void> clickMonitor_;     // guarded by mutex_
};

}  // namespace orvanta
