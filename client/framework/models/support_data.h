#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/raw_values.h"
#include "client/framework/models/support_config.h"

namespace orvanta {

// What the remote-control loop does when the local user moves the mouse during remote control.
enum class RcInterruptPolicy {
  interrupt,
  notify,
  donothing,
};
inline constexpr std::array<std::string_view, 3> kRcInterruptPolicyRawValues = {"interrupt", "notify",
                                                                                "donothing"};

// Who may choose the shared screen.
enum class SelectScreenPolicy {
  agent,
  user,
  both,
};
inline constexpr std::array<std::string_view, 3> kSelectScreenPolicyRawValues = {"agent", "user", "both"};

// The answer of the start-support-stream request: per-session switches, recording options, media tuning, and
// the host token and start time of the join handshake. Members keep the answer's JSON key names where they
// are read by that name.
struct SupportData {
  struct Settings {
    bool recording = false;
    bool operator==(const Settings&) const = default;
  };

  struct Config {
    struct Sessionfeatures {
      struct RecordingOptions {
        std::optional<std::string> downloadPageURL;
        std::optional<std::string> preferenceToken;
        std::optional<std::string> preferenceEndpointURL;
        bool operator==(const RecordingOptions&) const = default;
      };
      std::optional<RecordingOptions> recording_options;
      int64_t auto_close_duration = 0;
      std::optional<std::string> filetransfer;
      AutoCloseFileRetentionPolicy auto_close_file_retention = AutoCloseFileRetentionPolicy::unspecified;
      std::optional<RcInterruptPolicy> rc_interrupt_state;
      std::optional<SelectScreenPolicy> select_screen_policy;
      bool remotecontrol = false;
      bool chat = false;
      bool focusonchat = false;
      bool laserpointer = false;
      bool privacycurtain = false;
      bool recording_options_enabled = false;
      bool operator==(const Sessionfeatures&) const = default;
    };
    struct Filetransfer {
      std::optional<std::string> blacklist;
      bool operator==(const Filetransfer&) const = default;
    };
    struct Toggles {
      bool c_wrtc_mac_performance_optimization = false;
      int64_t c_wrtc_mac_max_fps = 0;
      std::optional<std::string> c_wrtc_mac_video_codec;
      int64_t c_wrtc_mac_min_frame_duration = 0;
      float c_wrtc_mac_scaling_factor = 0;
      bool operator==(const Toggles&) const = default;
    };
    std::optional<Sessionfeatures> sessionfeatures;
    std::optional<Filetransfer> filetransfer;
    std::optional<Toggles> toggles;
    bool operator==(const Config&) const = default;
  };

  std::optional<std::string> hostAuthToken;
  std::optional<Config> config;
  // A message of the server; an answer that carries one is a failed start.
  std::optional<std::string> message;
  std::optional<Settings> settings;
  // Milliseconds since 1970-01-01 UTC.
  std::optional<int64_t> meeting_start_time;
  std::optional<std::string> userDescription;

  bool operator==(const SupportData&) const = default;

  // The record of a Live session, which has no start request: the host token and the current time as the
  // meeting's start, nothing else.
  static SupportData minimal(std::string hostAuthToken);

  // Field by field; the host token and the recording preference token are masked.
  std::string description() const;
};

constexpr std::string_view rawValue(RcInterruptPolicy policy) {
  return rawValueIn(kRcInterruptPolicyRawValues, policy);
}
constexpr std::optional<RcInterruptPolicy> rcInterruptPolicyFromRaw(std::string_view raw) {
  return caseFromRawValue<RcInterruptPolicy>(kRcInterruptPolicyRawValues, raw);
}
constexpr std::string_view rawValue(SelectScreenPolicy policy) {
  return rawValueIn(kSelectScreenPolicyRawValues, policy);
}
constexpr std::optional<SelectScreenPolicy> selectScreenPolicyFromRaw(std::string_view raw) {
  return caseFromRawValue<SelectScreenPolicy>(kSelectScreenPolicyRawValues, raw);
}

}  // namespace orvanta
