#include "client/framework/models/support_data.h"

#include <chrono>

#include "base/value_description.h"

namespace orvanta {

namespace {

template <typename Enum>
std::string optionalCase(const std::optional<Enum>& value) {
  return value_description::optional(value, [](Enum v) { return std::string(rawValue(v)); });
}

std::string sessionfeaturesText(const SupportData::Config::Sessionfeatures& f) {
  namespace d = value_description;
  using RecordingOptions = SupportData::Config::Sessionfeatures::RecordingOptions;
  return "Sessionfeatures(auto_close_duration: " + std::to_string(f.auto_close_duration) +
         ", filetransfer: " + d::optionalText(f.filetransfer) +
         ", auto_close_file_retention: " + d::quoted(rawValue(f.auto_close_file_retention)) +
         ", rc_interrupt_state: " + optionalCase(f.rc_interrupt_state) +
         ", select_screen_policy: " + optionalCase(f.select_screen_policy) +
         ", remotecontrol: " + d::boolean(f.remotecontrol) + ", chat: " + d::boolean(f.chat) +
         ", focusonchat: " + d::boolean(f.focusonchat) + ", laserpointer: " + d::boolean(f.laserpointer) +
         ", privacycurtain: " + d::boolean(f.privacycurtain) +
         ", recording_options_enabled: " + d::boolean(f.recording_options_enabled) + ", recording_options: " +
         d::optional(
             f.recording_options,
             [](const RecordingOptions& options) {
               return "RecordingOptions(preferenceToken: " + d::optionalSecret(options.preferenceToken) +
                      ", preferenceEndpointURL: " + d::optionalText(options.preferenceEndpointURL) +
                      ", downloadPageURL: " + d::optionalText(options.downloadPageURL) + ")";
             }) +
         ")";
}

}  // namespace

SupportData SupportData::minimal(std::string hostAuthToken) {
  SupportData data;
  data.hostAuthToken = std::move(hostAuthToken);
  data.meeting_start_time = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
  return data;
}

std::string SupportData::description() const {
  namespace d = value_description;
  auto configText = d::optional(config, [](const Config& value) {
    return "Config(filetransfer: " +
           d::optional(value.filetransfer,
                       [](const Config::Filetransfer& f) {
                         return "Filetransfer(blacklist: " + d::optionalText(f.blacklist) + ")";
                       }) +
           ", sessionfeatures: " + d::optional(value.sessionfeatures, sessionfeaturesText) + ", toggles: " +
           d::optional(value.toggles,
                       [](const Config::Toggles& t) {
                         return "Toggles(c_wrtc_mac_performance_optimization: " +
                                d::boolean(t.c_wrtc_mac_performance_optimization) +
                                ", c_wrtc_mac_max_fps: " + std::to_string(t.c_wrtc_mac_max_fps) +
                                ", c_wrtc_mac_video_codec: " + d::optionalText(t.c_wrtc_mac_video_codec) +
                                ", c_wrtc_mac_min_frame_duration: " +
                                std::to_string(t.c_wrtc_mac_min_frame_duration) +
                                ", c_wrtc_mac_scaling_factor: " + d::number(t.c_wrtc_mac_scaling_factor) +
                                ")";
                       }) +
           ")";
  });
  return "SupportData(message: " + d::optionalText(message) + ", settings: " +
         d::optional(
             settings,
             [](const Settings& s) { return "Settings(recording: " + d::boolean(s.recording) + ")"; }) +
         ", meeting_start_time: " +
         d::optional(meeting_start_time, [](int64_t value) { return std::to_string(value); }) +
         ", hostAuthToken: " + d::optionalSecret(hostAuthToken) +
         ", userDescription: " + d::optionalText(userDescription) + ", config: " + configText + ")";
}

}  // namespace orvanta
