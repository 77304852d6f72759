#include <algorithm>

#include "platform/x11/display_configuration.h"

namespace platform {

std::vector<DisplayChange> displayChanges(const std::vector<DisplayState>& before,
                                          const std::vector<DisplayState>& after) {
  auto find = [](const std::vector<DisplayState>& list, uint32_t id) {
    return std::find_if(list.begin(), list.end(), [id](const DisplayState& d) { return d.info.id == id; });
  };
  std::vector<DisplayChange> changes;
  for (const auto& old : before) {
    if (find(after, old.info.id) == after.end())
      changes.push_back({old.info.id, kDisplayRemove});
  }
  for (const auto& now : after) {
    auto old = find(before, now.info.id);
    uint32_t flags = 0;
    if (old == before.end()) {
      flags |= kDisplayAdd;
      if (now.info.primary)
        flags |= kDisplaySetMain;
    } else {
      if (old->mode != now.mode)
        flags |= kDisplaySetMode;
      if (old->info.frame.x != now.info.frame.x || old->info.frame.y != now.info.frame.y)
        flags |= kDisplayMoved;
      const bool resized =
          old->info.frame.width != now.info.frame.width || old->info.frame.height != now.info.frame.height;
      if (resized && old->mode == now.mode)
        flags |= kDisplayDesktopShapeChanged;
      if (now.info.primary && !old->info.primary)
        flags |= kDisplaySetMain;
      if (now.mirrored != old->mirrored)
        flags |= now.mirrored ? kDisplayMirror : kDisplayUnMirror;
    }
    if (flags != 0)
      changes.push_back({now.info.id, flags});
  }
  return changes;
}

}  // namespace platform
