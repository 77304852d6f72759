#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "agent/service/tarsel_client_model.h"
#include "agent/ui/panes/pane_services.h"
#include "agent/ui/tarsel_ui_rules.h"

namespace tarsel {

// The group-key block of the settings pane: the key field, the bullets that stand for a stored key, the
// "Validate" button and the status of the agent loop's group-key state. A plain state machine: the view
// forwards the field's edits, focus, Return and the button, and the loop's state changes; it reads the fields
// and the derived values back. Once a key is stored the field never shows it, only one bullet per character.
// Main thread only.
class GroupKeyEntry {
 public:
  using GroupKeyState = TarselClientModel::GroupKeyState;

  struct Fields {
    // What the key field holds; empty whenever the stored key is masked.
    std::string deviceGroupKey;
    bool showMaskedGroupKey = false;
    int maskedKeyLength = 0;
    // The person unmasked the field to type a new key; a later success then leaves the field alone.
    bool isEditingGroupKey = false;
    bool groupKeyFieldFocused = false;
    bool hasEditedGroupKey = false;
    bool invalidKeyPopoverPresented = false;
    bool operator==(const Fields&) const = default;
  };

  enum class Condition { empty, masked, unmaskedForEditing, typed };

  // `resetOwnState` sets the pane's own view model's group-key state to `initial` (the loop's stays).
  GroupKeyEntry(PaneServices& services, std::function<void()> resetOwnState);

  const Fields& fields() const { return fields_; }

  // Each showing of the pane: edit flags cleared; a stored key is masked and validated again, else empty.
  void load();
  // The person changed the field's text.
  void textEdited(std::string text);
  void focusChanged(bool focused);
  // The "Validate" button; ignored while the button is disabled.
  void validatePressed(const GroupKeyState& state);
  // Return in the key field: submits any text that is not blank.
  void returnPressed();
  void stateChanged(const GroupKeyState& state);
  // The help button of the invalid state opens and closes its popover.
  void helpPressed();

  bool validateEnabled(const GroupKeyState& state) const;
  Condition condition() const;
  // The bullets over the field; empty when they are not shown.
  std::string bullets() const;
  // The placeholder "group key" shows while the stored key is not masked.
  bool showsPlaceholder() const { return !fields_.showMaskedGroupKey; }

 private:
  void submit();
  // A change the entry makes itself, not counted as an edit.
  void replaceText(std::string text);

  PaneServices& services_;
  std::function<void()> resetOwnState_;
  Fields fields_;
};

// The status beside "Validate" for each state, as shown when untranslated.
std::string groupKeyStatusText(const TarselClientModel::GroupKeyState& state);

}  // namespace tarsel
