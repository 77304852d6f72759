#include "recorder/recognition/ov_text_detection.h"

namespace kestrix {

std::string recognizedTextSuffix(const std::vector<OVTextDetection>& detections) {
  std::string joined;
  for (const auto& detection : detections) {
    if (!detection.string.empty())
      joined += detection.string + ". ";
  }
  if (joined.empty())
    return {};
  joined.resize(joined.size() - 2);
  return "(" + joined + ")";
}

}  // namespace kestrix
