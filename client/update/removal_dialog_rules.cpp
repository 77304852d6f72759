#include "client/update/removal_dialog_rules.h"

#include <algorithm>

namespace orvanta {

double removalDialogMaxHeight(std::optional<double> visibleScreenHeight) {
  if (!visibleScreenHeight)
    return RemovalDialogMetrics::kMinHeight;
  return std::clamp(*visibleScreenHeight * 0.9, RemovalDialogMetrics::kMinHeight,
                    RemovalDialogMetrics::kMaxHeight);
}

std::string removalRowText(std::size_t index, std::string_view path) {
  return std::to_string(index + 1) + ". " + std::string(path);
}

std::optional<std::string> removalRevealFolder(std::string_view path) {
  if (path.empty() || path.front() != '/')
    return std::nullopt;
  // A file path: trailing separators belong to no component.
  while (path.size() > 1 && path.back() == '/')
    path.remove_suffix(1);
  const auto slash = path.rfind('/');
  if (slash == 0)
    return std::string("/");
  return std::string(path.substr(0, slash));
}

const std::array<RemovalDialogButton, 2>& removalDialogButtons() {
  static const std::array<RemovalDialogButton, 2> kButtons{{
      {false, "ButtonCancel", "ContinueWithoutRemovingExisitingCopiesOfApHint", "onButtonSecondary",
       "buttonSecondary", "buttonSecondaryBorder", "Escape"},
      {true, "ButtonRemove", "RemoveExisitingCopiesOfApHint", "onButtonAttention", "buttonAttention",
       "buttonAttentionBorder", "Return"},
  }};
  return kButtons;
}

}  // namespace orvanta
