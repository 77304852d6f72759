#include "client/ui/screen_selection/screen_selection_rules.h"

#include <algorithm>

#include "client/framework/models/support_data.h"

namespace orvanta {
namespace {

DisplayRect unite(const DisplayRect& a, const DisplayRect& b) {
  const double minX = std::min(a.x, b.x);
  const double minY = std::min(a.y, b.y);
  const double maxX = std::max(a.x + a.width, b.x + b.width);
  const double maxY = std::max(a.y + a.height, b.y + b.height);
  return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace

DisplayRect displaysBoundingFrame(const std::vector<StreamingDisplay>& displays, uint32_t currentDisplayID) {
  DisplayRect bounds;
  const auto current = std::find_if(displays.begin(), displays.end(), [&](const StreamingDisplay& display) {
    return display.id == currentDisplayID;
  });
  if (current != displays.end())
    bounds = current->frame;
  for (const auto& display : displays)
    bounds = unite(bounds, display.frame);
  return bounds;
}

double thumbnailScale(double width, double height, const DisplayRect& bounds, std::size_t displayCount) {
  if (bounds.width <= 0 || bounds.height <= 0 || width <= 0 || height <= 0)
    return 0;
  const double scale = std::min(width / bounds.width, height / bounds.height);
  return displayCount == 1 ? scale / 2.0 : scale;
}

DisplayRect thumbnailTileRect(const DisplayRect& screen, const DisplayRect& bounds, double scale) {
  return {(screen.x - bounds.x) * scale, (screen.y - bounds.y) * scale, screen.width * scale,
          screen.height * scale};
}

ThumbnailOffsets thumbnailOffsets(double width, double height, const DisplayRect& bounds, double scale) {
  return {std::max(0.0, (width - bounds.width * scale) / 2),
          std::max(0.0, (height - bounds.height * scale) / 2)};
}

bool userCanSelectScreen(const std::optional<SessionModel>& session) {
  if (!session || !session->sessionData || !session->sessionData->config ||
      !session->sessionData->config->sessionfeatures)
    return true;
  const auto& policy = session->sessionData->config->sessionfeatures->select_screen_policy;
  return !policy || *policy != SelectScreenPolicy::agent;
}

std::string viewersString(const std::optional<SessionModel>& session) {
  std::string names;
  if (!session)
    return names;
  for (const auto& [id, viewer] : session->configuration.attendeeList) {
    if (!names.empty())
      names += ", ";
    names += viewer.name;
  }
  return names;
}

TileOutline tileOutline(bool hovered, bool selected, bool userCanSelect) {
  const bool highlighted = selected || (hovered && userCanSelect);
  return {highlighted ? 3.0 : 1.0, highlighted};
}

}  // namespace orvanta
