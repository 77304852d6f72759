#pragma once

#include <memory>
#include <string>

#include "client/media/input/executable_event.h"
#include "client/media/input/keyboard_manager.h"

namespace orvanta {

// What a key command needs of the remote-control loop: its set of held modifier names and the privacy
// curtain's guard against the technician's Super+Escape.
class RCKeyboardEventDelegate {
 public:
  virtual ~RCKeyboardEventDelegate() = default;
  // The technician pressed or released Escape with "meta" held.
  virtual void agentClickedPrivacyCurtainDismissCombintaion() = 0;
  // Lower-case modifier names held by the technician ("meta", "tab", ...).
  virtual void insertModifier(const std::string& name) = 0;
  virtual void removeModifier(const std::string& name) = 0;
};

// A key press or release of the technician: `key` is a key name or one character; `code` is the message's key
// code, carried but not used. A plain character is typed as that character; with flags set, a character of
// the US layout is pressed as its key, so that held modifiers apply to it (Super+a).
class RCKeyboardEvent : public ExecutableKeyboardEvent {
 public:
  RCKeyboardEvent(int code, std::string key) : code(code), key(std::move(key)) {}

  KeyboardManager numpadManager;
  std::weak_ptr<RCKeyboardEventDelegate> delegate;  // set by the loop just before it executes the event
  int code;
  std::string key;

 protected:
  void post(OVIO& input, uint64_t flags, bool pressed);
};

class RCKeyDownEvent final : public RCKeyboardEvent {
 public:
  using RCKeyboardEvent::RCKeyboardEvent;
  void execute(OVIO& input, uint64_t flags) override { post(input, flags, true); }
};

class RCKeyUpEvent final : public RCKeyboardEvent {
 public:
  using RCKeyboardEvent::RCKeyboardEvent;
  void execute(OVIO& input, uint64_t flags) override { post(input, flags, false); }
};

}  // namespace orvanta
