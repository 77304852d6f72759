#include "agent/ui/panes/group_key_entry.h"

#include <variant>

namespace tarsel {

GroupKeyEntry::GroupKeyEntry(PaneServices& services, std::function<void()> resetOwnState)
    : services_(services), resetOwnState_(std::move(resetOwnState)) {}

void GroupKeyEntry::replaceText(std::string text) {
  fields_.deviceGroupKey = std::move(text);
}

void GroupKeyEntry::load() {
  fields_.isEditingGroupKey = false;
  fields_.hasEditedGroupKey = false;
  const int length = storedGroupKeyLength(services_);
  if (length < 1) {
    if (resetOwnState_)
      resetOwnState_();
    fields_.showMaskedGroupKey = false;
    replaceText({});
    return;
  }
  fields_.maskedKeyLength = length;
  fields_.showMaskedGroupKey = true;
  replaceText({});
  revalidateStoredGroupKey(services_);
}

void GroupKeyEntry::textEdited(std::string text) {
  if (text == fields_.deviceGroupKey)
    return;
  fields_.deviceGroupKey = std::move(text);
  fields_.hasEditedGroupKey = true;
}

void GroupKeyEntry::focusChanged(bool focused) {
  const bool gained = focused && !fields_.groupKeyFieldFocused;
  fields_.groupKeyFieldFocused = focused;
  if (!gained || !fields_.showMaskedGroupKey)
    return;
  fields_.showMaskedGroupKey = false;
  fields_.isEditingGroupKey = true;
  replaceText({});
}

bool GroupKeyEntry::validateEnabled(const GroupKeyState& state) const {
  if (!fields_.hasEditedGroupKey || trimmedText(fields_.deviceGroupKey).empty())
    return false;
  return !std::holds_alternative<GroupKeyState::ValidatingGroupKey>(state.value);
}

void GroupKeyEntry::validatePressed(const GroupKeyState& state) {
  if (validateEnabled(state))
    submit();
}

void GroupKeyEntry::returnPressed() {
  if (!trimmedText(fields_.deviceGroupKey).empty())
    submit();
}

void GroupKeyEntry::submit() {
  auto trimmed = trimmedText(fields_.deviceGroupKey);
  fields_.maskedKeyLength = characterCount(trimmed);
  replaceText(trimmed);
  fields_.isEditingGroupKey = false;
  fields_.hasEditedGroupKey = false;
  validateGroupKey(services_, trimmed);
}

void GroupKeyEntry::stateChanged(const GroupKeyState& state) {
  if (std::holds_alternative<GroupKeyState::InvalidGroupKey>(state.value)) {
    fields_.showMaskedGroupKey = false;
    return;
  }
  if (!std::holds_alternative<GroupKeyState::ValidatedGroupKey>(state.value))
    return;
  // The loop stores the key before it asks the back end, so the stored length is the validated key's.
  fields_.maskedKeyLength = storedGroupKeyLength(services_);
  if (fields_.isEditingGroupKey)
    return;
  fields_.showMaskedGroupKey = true;
  replaceText({});
  fields_.hasEditedGroupKey = false;
}

void GroupKeyEntry::helpPressed() {
  fields_.invalidKeyPopoverPresented = !fields_.invalidKeyPopoverPresented;
}

GroupKeyEntry::Condition GroupKeyEntry::condition() const {
  if (fields_.showMaskedGroupKey && fields_.deviceGroupKey.empty())
    return Condition::masked;
  if (!fields_.deviceGroupKey.empty())
    return Condition::typed;
  return fields_.isEditingGroupKey ? Condition::unmaskedForEditing : Condition::empty;
}

std::string GroupKeyEntry::bullets() const {
  if (condition() != Condition::masked)
    return {};
  std::string text;
  for (int i = 0; i < fields_.maskedKeyLength; ++i)
    text += "\u2022";
  return text;
}

std::string groupKeyStatusText(const TarselClientModel::GroupKeyState& state) {
  using S = TarselClientModel::GroupKeyState;
  return std::visit(
      [](const auto& value) -> std::string {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, S::Initial>)
          return "Waiting for group key...";
        else if constexpr (std::is_same_v<T, S::ValidatingGroupKey>)
          return "Validating for group key...";
        else if constexpr (std::is_same_v<T, S::InvalidGroupKey>)
          return "Invalid key!";
        else
          return "The key is valid: " + value.userData.name +
                 ", org: " + std::to_string(value.userData.orgId);
      },
      state.value);
}

}  // namespace tarsel
