#include "client/framework/text/key_combination.h"

#include <algorithm>

namespace orvanta {

namespace {

// U+00A0 on both sides of the plus sign.
constexpr std::string_view kJoint = "\u00A0+\u00A0";

}  // namespace

std::string_view modifierKeyName(ModifierKey key) {
  switch (key) {
    case ModifierKey::control:
      return "Ctrl";
    case ModifierKey::alt:
      return "Alt";
    case ModifierKey::shift:
      return "Shift";
    case ModifierKey::super:
      return "Super";
  }
  return {};
}

std::string keyCombinationText(const std::vector<ModifierKey>& modifiers, std::string_view key) {
  std::string text;
  auto append = [&text](std::string_view part) {
    if (!text.empty())
      text += kJoint;
    text += part;
  };
  // Named in one order whatever order the caller gave, each once.
  for (ModifierKey modifier :
       {ModifierKey::control, ModifierKey::alt, ModifierKey::shift, ModifierKey::super}) {
    if (std::find(modifiers.begin(), modifiers.end(), modifier) != modifiers.end())
      append(modifierKeyName(modifier));
  }
  if (!key.empty())
    append(key);
  return text;
}

std::string privacyCurtainEndKeysText() {
  return keyCombinationText({ModifierKey::super}, "Escape");
}

}  // namespace orvanta
