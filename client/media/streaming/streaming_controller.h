#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/scheduler.h"
#include "client/framework/controllers/controller_with_event_handlers.h"
#include "client/framework/loop/controller_kind.h"
#include "client/framework/models/brieflog_event.h"
#include "client/framework/models/session_model.h"
#include "client/framework/observe/cancellable.h"
#include "client/framework/observe/publisher.h"
#include "client/framework/services/services.h"
#include "client/media/events/streaming_events.h"
#include "client/media/events/streaming_model.h"
#include "client/media/media_service.h"
#include "client/media/streaming/streaming_reducer.h"
#include "client/transport/channels/stream_settings_delegate.h"
#include "client/transport/events/transport_model.h"
#include "platform/awake/sleep_inhibitor.h"

namespace orvanta {

// The streaming loop: which display is shared, whether the stream is starting, running, paused or stopped,
// and what the media bridge, the technicians' side (stream settings, room settings, bandwidth) and the other
// loops are told about it. It arms a stream and asks the transport loop to connect; the stream is active once
// the transport reports a usable connection.
class StreamingController final : public ControllerWithEventHandlers<StreamingModel,
                                                                     StreamingUserEvent,
                                                                     StreamingEffectsFeedbackEvent,
                                                                     StreamingExternalEvent,
                                                                     StreamingEffect>,
                                  public StreamSettingsDelegate {
 public:
  // What the loop reaches of the rest of the client. Links left empty are filled from the registry at
  // start(); a link still empty does nothing.
  struct Links {
    std::shared_ptr<MediaService> media;
    std::function<std::optional<TransportModel>()> transportModel;
    std::function<Publisher<TransportModel>()> transportModels;
    std::function<std::optional<SessionModel>()> sessionModel;
    // TransportExternalEvent start to the transport loop.
    std::function<void()> startTransport;
    // RemoteControlExternalEvent hidePrivacyCurtain to the remote-control loop.
    std::function<void()> hidePrivacyCurtain;
    // The stream settings of a display, on the stream-settings channel.
    std::function<void(uint32_t displayNumber)> sendTiles;
    // "dynamicStream" (the shared screen's geometry) on the room-settings channel.
    std::function<void()> sendDynamicStream;
    // The full room settings.
    std::function<void()> sendRoomSettings;
    std::function<void()> sendHostBandwidth;
    // Null clears the link.
    std::function<void(std::weak_ptr<StreamSettingsDelegate>)> setStreamSettingsDelegate;
    std::function<void(const std::string& sessionID, uint32_t displayNumber)> storeSelectedScreen;
    std::function<void(const BrieflogEvent&)> logBrief;
    // The display numbers of the present screens, and the main (primary) one.
    std::function<std::vector<uint32_t>()> screenNumbers;
    std::function<uint32_t()> mainDisplay;
    std::function<bool()> capturePermitted;
    // Whether the desktop's screen can be shared and controlled at all (not on a Wayland session).
    std::function<bool()> screenReachable;
    // Tells the person, in a window, that this desktop's screen cannot be shared and why.
    std::function<void()> explainUnreachableScreen;
  };

  struct Options {
    std::weak_ptr<Services> services;
    Links links;
    // The idle hold while streaming; none holds nothing.
    std::shared_ptr<platform::awake::SleepInhibitor> sleepInhibitor;
    // Times the room settings after a display change; the system scheduler when null.
    std::shared_ptr<Scheduler> scheduler;
    // The installed root run: a shared display that names no present screen is replaced when a stream starts.
    bool rootRun = false;
    double roomSettingsDelay = 2.0;
    // Makes the loop's model the screen platform's shared display (off in unit tests, which share a process).
    bool publishSharedDisplay = false;
  };

  StreamingController(ConstructionKey key, Options options);
  ~StreamingController() override;

  ControllerKind kind() const override { return ControllerKind::streaming; }
  void start() override;
  void stop() override;

  // StreamSettingsDelegate
  void didChangeScreenSelection(uint32_t displayId) override;
  // The technician's frame rate, from 1 to 60: set on the media service and applied to the running track.
  static constexpr int64_t kMinFrameRate = 1;
  static constexpr int64_t kMaxFrameRate = 60;
  void didChangeFPS(int64_t framesPerSecond) override;

  // Whether an idle hold is in place (for tests).
  bool holdsIdleSleep() const;
  // The display used when the shared one is gone.
  uint32_t fallbackDisplay() const;

 protected:
  EffectRouter<StreamingEffect> effectRouter() override;
  std::weak_ptr<Services> loopLoggerServices() const override { return options_.services; }
  Result updateForUserEvent(const StreamingModel& model, const StreamingUserEvent& event) override;
  Result updateForFeedbackEvent(const StreamingModel& model,
                                const StreamingEffectsFeedbackEvent& event) override;
  Result updateForExternalEvent(const StreamingModel& model, const StreamingExternalEvent& event) override;

 private:
  StreamingReduceContext context() const;
  void fillLinks(const std::shared_ptr<Services>& services);

  // The effect routines, on the loop's thread.
  void startStreaming(bool withStreaming);
  void stopRoutine();
  void notifyScreenSelection(uint32_t displayNumber);
  void updateResolution(std::optional<StreamingDisplay> display);
  void updateRoomSettings();
  void switchScreenIfNeeded();
  void reportStatus(const BrieflogEvent& event);
  void onTransport(const TransportModel& transport);
  // Runs `task` on the loop's thread and waits (inline when already there).
  void onLoopThread(std::function<void()> task);

  Options options_;
  // Guards the fields below: the transport thread's deliveries and teardown touch them too.
  mutable std::mutex lock_;
  std::unique_ptr<platform::awake::AwakeHold> idleHold_;
  std::optional<Cancellable> transportSubscription_;
  uint64_t subscriptionGeneration_ = 0;
};

}  // namespace orvanta
