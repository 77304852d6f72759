#include "client/ui/statusbar/screen_border_rule.h"

#include <algorithm>

#include <fmt/format.h>

namespace orvanta {

namespace {

std::string number(double value) {
  std::string text = fmt::format("{}", value);
  if (text.find_first_of(".eEn") == std::string::npos)
    text += ".0";
  return text;
}

}  // namespace

std::optional<StreamingDisplay::Rect> screenBorderFrame(const std::optional<StreamingModel>& model,
                                                        bool ableToShareScreen) {
  if (!model || model->state.kind != StreamingModel::StreamingState::Kind::active || !ableToShareScreen)
    return std::nullopt;
  const auto found =
      std::find_if(model->displays.begin(), model->displays.end(),
                   [&](const StreamingDisplay& display) { return display.id == model->currentDisplayID; });
  if (found == model->displays.end())
    return std::nullopt;
  return found->frame;
}

std::string screenBorderLogLine(const StreamingDisplay::Rect& frame) {
  return "Showing screen border frame (" + number(frame.x) + ", " + number(frame.y) + ", " +
         number(frame.width) + ", " + number(frame.height) + ")";
}

}  // namespace orvanta
