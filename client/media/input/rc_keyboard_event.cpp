#include "client/media/input/rc_keyboard_event.h"

#include "client/media/input/modifier_flags.h"
#include "client/media/input/ovio.h"
#include "client/media/input/virtual_key_keysyms.h"
#include "platform/input/input_injector.h"

namespace orvanta {

void RCKeyboardEvent::post(OVIO& input, uint64_t flags, bool pressed) {
  auto owner = delegate.lock();
  std::string lower = text_input::lowercased(key);
  if (lower == "escape" && (flags & modifier_flags::meta) != 0 && owner)
    owner->agentClickedPrivacyCurtainDismissCombintaion();

  auto* injector = input.injector();
  auto characters = text_input::codePoints(key);
  if (characters.size() >= 2) {
    if (numpadManager.isModifierKey(key) && owner) {
      if (pressed)
        owner->insertModifier(lower);
      else
        owner->removeModifier(lower);
    }
    auto virtualKey = numpadManager.keyCode(key);
    if (!virtualKey)
      return;
    auto keysym = keysymForVirtualKey(*virtualKey);
    if (keysym && injector != nullptr)
      injector->key(*keysym, pressed, platform::InputInjector::KeyMode::key);
    return;
  }
  if (characters.empty() || injector == nullptr)
    return;
  if (flags != 0) {
    if (auto virtualKey = numpadManager.keyCodeForCharacter(key)) {
      if (auto keysym = keysymForVirtualKey(*virtualKey)) {
        injector->key(*keysym, pressed, platform::InputInjector::KeyMode::key);
        return;
      }
    }
  }
  injector->key(text_input::keysymForCharacter(characters[0]), pressed,
                platform::InputInjector::KeyMode::character);
}

}  // namespace orvanta
