#include "client/transport/channels/stream_settings_channel.h"

#include <chrono>
#include <cmath>
#include <utility>

#include "client/framework/models/session_model.h"
#include "client/framework/screens/ov_screen_platform.h"
#include "client/framework/screens/screens.h"
#include "client/logging/logging.h"
#include "client/media/media_service.h"
#include "client/transport/channels/registry_readers.h"

namespace orvanta {

namespace {

constexpr std::string_view kStreamSettingsChannelComponent = "Stream Settings";

ApplicationLogger& streamSettingsChannelLogger() {
  return Logging::shared().logger();
}

// The "value" of a map, or null.
Channel::Json valueOf(const Channel::Json& payload) {
  if (!payload.is_object())
    return nullptr;
  auto value = payload.find("value");
  return value == payload.end() ? Channel::Json() : *value;
}

// The display the streaming loop shows, else the main display.
uint32_t currentDisplayID() {
  const auto platform = OVScreenPlatform::current();
  if (platform && platform->currentDisplayID) {
    if (auto id = platform->currentDisplayID())
      return *id;
  }
  return OVUtil::screen().UID;
}

}  // namespace

StreamSettingsRequest StreamSettingsRequest::fromPub(const Channel::Json& data) {
  StreamSettingsRequest request;
  if (!data.is_array() || data.size() < 3)
    return request;
  const auto& payload = data[1];
  const std::string key = data[2].is_string() ? data[2].get<std::string>() : std::string();
  const std::string last = data.back().is_string() ? data.back().get<std::string>() : std::string();
  if (!payload.is_object())
    return request;
  const Channel::Json value = valueOf(payload);
  if (auto quality = payload.find("quality"); quality != payload.end() && quality->is_object())
    request.quality = valueOf(*quality);
  if (auto scale = payload.find("scale"); scale != payload.end() && scale->is_object())
    request.scale = valueOf(*scale);

  if (key == "benchmark" && value.is_string()) {
    request.kind = Kind::benchmark;
    request.benchmarkColor = value.get<std::string>();
  } else if (key == "source_id" && value.is_number()) {
    // Whole display numbers only: the fraction is cut off, anything outside 0 ... 2^32 - 1 is no display.
    const double number = value.get<double>();
    if (std::isfinite(number) && number > -1 && number < 4294967296.0) {
      request.kind = Kind::selectDisplay;
      request.displayId = static_cast<uint32_t>(std::trunc(number));
    }
  } else if (key == "display_thumbnails" && value.is_boolean()) {
    request.kind = Kind::thumbnails;
    request.thumbnailsOn = value.get<bool>();
  } else if (key == "webrtcEligible" && value.is_number_integer()) {
    request.kind = Kind::webrtcEligible;
    request.value = value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(INT64_MAX)
                        ? INT64_MAX
                        : value.get<int64_t>();
  } else if (last == "target_webrtc_fps" && value.is_number_integer() &&
             !(value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(INT64_MAX))) {
    request.kind = Kind::frameRate;
    request.value = value.get<int64_t>();
  }
  return request;
}

StreamSettingsChannel::StreamSettingsChannel(std::weak_ptr<ServiceProvider> services)
    : ActiveStreamChannel(ChannelName::StreamSettings, std::move(services)) {}

bool StreamSettingsChannel::willSendThumbnails() const {
  std::lock_guard guard(lock_);
  return willSendThumbnails_;
}

std::optional<std::string> StreamSettingsChannel::h264ProfileLevelId() const {
  std::lock_guard guard(lock_);
  return h264ProfileLevelId_;
}

void StreamSettingsChannel::passEligibility(const Json& value, WebrtcEligibilityOrigin origin) {
  if (!delegate())
    return;
  if (auto sink = sink_.get()) {
    const bool webrtc = value.is_number_integer() && value == 1;
    sink(webrtc ? TransportModel::StreamingTransportType::webrtc
                : TransportModel::StreamingTransportType::socket,
         origin);
  }
}

void StreamSettingsChannel::childSubscribeHandler(const Json&) {
  const auto shared = initialdata();
  bool eligibilityGiven = false;
  if (shared) {
    if (auto eligible = shared->find("webrtcEligible"); eligible != shared->end() && eligible->is_object()) {
      const Json value = valueOf(*eligible);
      if (value.is_number_integer()) {
        eligibilityGiven = true;
        passEligibility(value, WebrtcEligibilityOrigin::transportInitialization);
      }
    }
  }
  // Without the server's word the transport would stay undecided and the stream would never start: a session
  // not named eligible for WebRTC goes as tiles, which need nothing more from the server. A transport already
  // chosen is left as it is.
  if (!eligibilityGiven && delegate()) {
    const auto transport = channel_registry::model<TransportModel>(services());
    if (transport && transport->type == TransportModel::StreamingTransportType::notinited) {
      streamSettingsChannelLogger().warning(
          kStreamSettingsChannelComponent,
          "The subscription answer names no WebRTC eligibility; streaming as tiles");
      passEligibility(Json(0), WebrtcEligibilityOrigin::transportInitialization);
    }
  }
  {
    std::lock_guard guard(lock_);
    h264ProfileLevelId_.reset();
    if (shared) {
      if (auto profile = shared->find("webrtcH264ProfileLevelId"); profile != shared->end()) {
        const Json value = valueOf(*profile);
        if (value.is_string())
          h264ProfileLevelId_ = value.get<std::string>();
      }
    }
  }
  // Also without shared data: the technicians still learn the settings of the shared display.
  sendTiles(currentDisplayID());
}

void StreamSettingsChannel::pubActiveStreamEventHandler(const Json& data, const Ack&) {
  streamSettingsChannelLogger().debug(kStreamSettingsChannelComponent, "Data: " + data.dump());
  const auto request = StreamSettingsRequest::fromPub(data);
  if (request.quality)
    streamSettingsChannelLogger().debug(kStreamSettingsChannelComponent,
                                        "Quality Value! " + request.quality->dump());
  if (request.scale)
    streamSettingsChannelLogger().debug(kStreamSettingsChannelComponent,
                                        "Scale Value! " + request.scale->dump());
  const auto target = delegate();
  switch (request.kind) {
    case StreamSettingsRequest::Kind::none:
      break;
    case StreamSettingsRequest::Kind::benchmark:
      streamSettingsChannelLogger().debug(kStreamSettingsChannelComponent,
                                          "Benchmark color: " + request.benchmarkColor);
      break;
    case StreamSettingsRequest::Kind::selectDisplay:
      if (target)
        target->didChangeScreenSelection(request.displayId);
      break;
    case StreamSettingsRequest::Kind::thumbnails:
      if (request.thumbnailsOn) {
        {
          std::lock_guard guard(lock_);
          willSendThumbnails_ = true;
        }
        streamSettingsChannelLogger().debug(kStreamSettingsChannelComponent,
                                            "Will start sending the thumbnail object...");
        requestThumbnails();
      } else {
        streamSettingsChannelLogger().debug(kStreamSettingsChannelComponent,
                                            "Will stop sending the thumbnail object...");
        std::lock_guard guard(lock_);
        willSendThumbnails_ = false;
      }
      break;
    case StreamSettingsRequest::Kind::webrtcEligible:
      streamSettingsChannelLogger().debug(kStreamSettingsChannelComponent,
                                          "Command webrtcEligible: " + std::to_string(request.value));
      passEligibility(Json(request.value), WebrtcEligibilityOrigin::serverRequest);
      break;
    case StreamSettingsRequest::Kind::frameRate:
      if (target)
        target->didChangeFPS(request.value);
      break;
  }
}

void StreamSettingsChannel::sendTiles(uint32_t displayId) {
  const auto session = channel_registry::model<SessionModel>(services());
  bool autoAllow = false;
  if (session && session->sessionConfig && session->sessionConfig->settings.startWithRC) {
    autoAllow = true;
  } else if (auto isServiceRun = isServiceRun_.get()) {
    autoAllow = isServiceRun();
  }
  const auto transport = channel_registry::model<TransportModel>(services());
  const std::string type =
      transport && transport->type == TransportModel::StreamingTransportType::webrtc ? "webRTC" : "tiles";
  OVUtil::streamSettingsPayload(true, 1.0 / density(), displayId, autoAllow, type,
                                [weak = weak_from_this()](OVUtil::StreamSettingsPayload payload) {
                                  if (auto self = weak.lock())
                                    self->sendStreamSettings(payload);
                                });
}

Channel::Json StreamSettingsChannel::streamSettings(const OVUtil::StreamSettingsPayload& payload,
                                                    int frameRate,
                                                    int density) {
  Json record = Json::object();
  record["quality"] = 100;
  record["scale"] = density != 0 ? 1 / density : 1;
  record["settingNumber"] = 0;
  record["source_id"] = payload.displayID;
  record["target_webrtc_fps"] = frameRate;
  record["auto_allow_rc_enabled"] = payload.autoAllowRemoteControl;
  record["auto_allow_annotations_enabled"] = true;
  record["type"] = payload.type;
  record["thumbnails"] = payload.displays;
  return record;
}

void StreamSettingsChannel::sendStreamSettings(const OVUtil::StreamSettingsPayload& payload) {
  const auto services = channel_registry::servicesOf(this->services());
  const auto media = services ? services->media() : nullptr;
  const int frameRate = media ? media->frameRate() : MediaService::kDefaultFrameRate;
  requestSet(std::nullopt, streamSettings(payload, frameRate, density()), std::nullopt, "test", {});
}

void StreamSettingsChannel::sendWebrtcEligible(TransportModel::StreamingTransportType type) {
  requestSet("webrtcEligible", Json(type == TransportModel::StreamingTransportType::webrtc ? 1 : 0),
             std::nullopt, "test", {});
}

void StreamSettingsChannel::startSendingThumbnails() {
  streamSettingsChannelLogger().debug(kStreamSettingsChannelComponent,
                                      "Will start sending the thumbnail object...");
  requestThumbnails();
}

void StreamSettingsChannel::requestThumbnails() {
  OVUtil::screenThumbnailsPayload(true, [weak = weak_from_this()](Json displays) {
    if (auto self = weak.lock())
      self->sendThumbnails(std::move(displays));
  });
}

void StreamSettingsChannel::sendThumbnails(Json displays) {
  requestSet("thumbnails", std::move(displays), std::nullopt, "test", [weak = weak_from_this()](const Json&) {
    if (auto self = weak.lock())
      self->scheduleNextThumbnails();
  });
}

void StreamSettingsChannel::scheduleNextThumbnails() {
  std::optional<TimerHandle> finished;
  {
    std::lock_guard guard(lock_);
    if (!willSendThumbnails_) {
      finished = std::move(waitTimer_);
      waitTimer_.reset();
    }
  }
  if (finished) {
    finished->cancel();
    return;
  }
  if (!willSendThumbnails())
    return;
  const auto session = channel_registry::model<SessionModel>(services());
  const double interval =
      session ? session->configuration.screenshotInterval : SessionModel{}.configuration.screenshotInterval;
  auto scheduler = scheduler_.get();
  if (!scheduler)
    scheduler = Scheduler::system();
  auto timer = scheduler->schedule(
      std::chrono::duration_cast<Scheduler::Duration>(std::chrono::duration<double>(std::max(0.0, interval))),
      [weak = weak_from_this()] {
        if (auto self = weak.lock())
          self->startSendingThumbnails();
      });
  std::lock_guard guard(lock_);
  waitTimer_ = std::move(timer);
}

}  // namespace orvanta
