#pragma once

#include <memory>
#include <vector>

#include "base/scheduler.h"
#include "platform/media/media_framework.h"
#include "platform/x11/display_list.h"
#include "platform/x11/screen_capturer.h"

// Our own media framework behind the `MediaFramework` interface.
//
// Tiles mode: a capture thread per started track reads the selected display at the track's frame rate (one
// frame a second for a rate of 0 or less), cuts it into a 256 x 256 grid and hands the changed tiles, as
// JPEG, to the delegate's `sendTiles` (every tile on the first frame, after `switchScreen` and after an
// output-format change). Pictures given to `sendARGBFrame` take the same path.
//
// WebRTC mode carries signalling and connection states only: starting the track sends an offer through
// `sendChannelMessage` and reports `connecting`; an answer through `handleChannelMessage` reports
// `connected`; no answer within the configured time-out reports `timedOut`. No media flows in this mode.
namespace platform {

class MediaStandInService;

class MediaStandIn final : public MediaFramework {
 public:
  struct Parts {
    std::shared_ptr<ScreenCapturer> capturer;
    std::shared_ptr<DisplayList> displays;
    std::shared_ptr<orvanta::Scheduler> scheduler;  // the connection time-out; the system scheduler when null
    int tileSize = 256;
  };

  explicit MediaStandIn(Parts parts);

  std::shared_ptr<MediaFrameworkService> createService(
      const MediaConfiguration& configuration,
      std::weak_ptr<MediaFrameworkDelegate> delegate) override;

  // The last service made, for tests that inject states and failures.
  std::shared_ptr<MediaStandInService> lastService() const;

 private:
  Parts parts_;
  mutable std::mutex lock_;
  std::weak_ptr<MediaStandInService> lastService_;
};

class MediaStandInService final : public MediaFrameworkService,
                                  public std::enable_shared_from_this<MediaStandInService> {
 public:
  MediaStandInService(MediaStandIn::Parts parts,
                      MediaConfiguration configuration,
                      std::weak_ptr<MediaFrameworkDelegate> delegate);
  ~MediaStandInService() override;

  std::shared_ptr<ScreenTrack> createScreenTrack(const ScreenTrackOptions& options) override;
  bool handleChannelMessage(const std::string& message) override;

  // Test hooks: report a failure or a connection state as the framework would, on the caller's thread.
  void injectFailure(int type, const std::string& error);
  void injectRtcState(int state);

  // Called by the track when it starts in WebRTC mode.
  void beginSignalling();

 private:
  void reportState(RtcState state);

  MediaStandIn::Parts parts_;
  MediaConfiguration configuration_;
  std::weak_ptr<MediaFrameworkDelegate> delegate_;
  std::mutex lock_;
  bool awaitingAnswer_ = false;
  bool connected_ = false;
  int offers_ = 0;
  orvanta::TimerHandle timeout_;
};

}  // namespace platform
