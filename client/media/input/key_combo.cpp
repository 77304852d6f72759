#include "client/media/input/key_combo.h"

#include "client/media/input/key.h"
#include "client/media/input/virtual_key_keysyms.h"
#include "platform/input/modifiers.h"

namespace orvanta {

std::string KeyCombo::description() const {
  std::string text;
  if (carbonModifiers & controlKey)
    text += "\u2303";
  if (carbonModifiers & optionKey)
    text += "\u2325";
  if (carbonModifiers & shiftKey)
    text += "\u21E7";
  if (carbonModifiers & commandKey)
    text += "\u2318";
  if (auto key = keyFromCarbonKeyCode(carbonKeyCode))
    text += orvanta::description(*key);
  return text;
}

std::optional<platform::KeyCombination> KeyCombo::platformCombination() const {
  if (carbonKeyCode > 0xFFFF)
    return std::nullopt;
  auto keysym = keysymForVirtualKey(static_cast<uint16_t>(carbonKeyCode));
  if (!keysym)
    return std::nullopt;
  platform::KeyCombination combination{*keysym, 0};
  if (carbonModifiers & commandKey)
    combination.modifiers |= platform::modifier::super;
  if (carbonModifiers & shiftKey)
    combination.modifiers |= platform::modifier::shift;
  if (carbonModifiers & optionKey)
    combination.modifiers |= platform::modifier::alt;
  if (carbonModifiers & controlKey)
    combination.modifiers |= platform::modifier::control;
  return combination;
}

}  // namespace orvanta
