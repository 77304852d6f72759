#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "agent/ui/panes/group_key_entry.h"
#include "agent/ui/panes/pane_services.h"

namespace orvanta {
class UpdaterObject;
}

namespace tarsel {

// Where the settings pane reaches the updater's automatic-check setting.
struct UpdaterAccess {
  // The driver's updater object; none when it was never made or updates are off.
  std::function<std::shared_ptr<orvanta::UpdaterObject>()> current;
  // A fresh updater for one use when `current` has none; may give none too.
  std::function<std::shared_ptr<orvanta::UpdaterObject>()> makeFallback;
  // One error line, component "AppUpdater".
  std::function<void(std::string_view)> logError;
};

// The settings pane's rules: the description and tags (stored at every keystroke, sent on Return), "Hide UI",
// "Check for updates" and the group-key entry. Main thread only.
class SettingsForm {
 public:
  static constexpr std::string_view kMissingUpdaterMessage =
      "The updater object is missing; trying to recover with a fallback updater";

  SettingsForm(PaneServices& services, UpdaterAccess updater, std::function<void()> resetOwnGroupKeyState);

  // Each showing of the pane: description and tags from the store (without storing them), "Hide UI" from the
  // agent loop's preference, the update setting from the updater, then the group-key steps.
  void load(bool loopHideUI);

  void labelEdited(std::string text);
  void tagsEdited(std::string text);
  // Return in either field tells the loop to report the fields now.
  void labelReturnPressed();
  void tagsReturnPressed();
  void hideUIToggled(bool on);
  void autoCheckForUpdatesToggled(bool on);

  const std::string& label() const { return label_; }
  const std::string& tags() const { return tags_; }
  bool hideUI() const { return hideUI_; }
  bool autoCheckForUpdates() const { return autoCheckForUpdates_; }
  GroupKeyEntry& groupKey() { return groupKey_; }
  const GroupKeyEntry& groupKey() const { return groupKey_; }

 private:
  std::shared_ptr<orvanta::UpdaterObject> updater();
  void setHideUI(bool on);
  void setAutoCheck(bool on);

  PaneServices& services_;
  UpdaterAccess updaterAccess_;
  GroupKeyEntry groupKey_;
  std::string label_;
  std::string tags_;
  bool hideUI_ = false;
  bool autoCheckForUpdates_ = false;
};

}  // namespace tarsel
