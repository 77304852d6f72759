#include "client/framework/models/support_data.h"

#include "base/value_description.h"

namespace orvanta {

SupportData SupportData::minimal(std::string hostAuthToken) {
  SupportData data;
  data.hostAuthToken = std::move(hostAuthToken);
  return data;
}

std::string SupportData::description() const {
  namespace d = value_description;
  auto configText = d::optional(config, [](const Config& value) {
    return "Config(sessionfeatures: " +
           d::optional(value.sessionfeatures,
                       [](const Config::Sessionfeatures& features) {
                         return "Sessionfeatures(recording_options: " +
                                d::optional(features.recording_options,
                                            [](const Config::Sessionfeatures::RecordingOptions& options) {
                                              return "RecordingOptions(downloadPageURL: " +
                                                     d::optionalText(options.downloadPageURL) + ")";
                                            }) +
                                ")";
                       }) +
           ")";
  });
  return "SupportData(message: " + d::optionalText(message) +
         ", hostAuthToken: " + d::optionalSecret(hostAuthToken) + ", config: " + configText + ")";
}

}  // namespace orvanta
