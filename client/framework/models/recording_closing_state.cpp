#include "client/framework/models/recording_closing_state.h"

#include "base/value_description.h"

namespace orvanta {

std::string RecordingClosingState::description() const {
  namespace d = value_description;
  return "RecordingClosingState(storageChoice: " + std::string(caseName(storageChoice)) +
         ", downloadCopy: " + d::boolean(downloadCopy) + ", shareURL: " + d::optionalText(shareURL) + ")";
}

}  // namespace orvanta
