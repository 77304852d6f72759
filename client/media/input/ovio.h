#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "client/media/input/keyboard_manager.h"

namespace platform {
class InputInjector;
class DisplayList;
}  // namespace platform

namespace orvanta {

// Posts keyboard, text, mouse and scroll input for remote control, through the input injector (so every event
// counts as injected, see platform/input/injected_input.h), and keeps the keys and modifiers it holds itself.
//
// X events carry no modifier flags of their own: a modifier is in force while its key is down. So where the
// technician side sets a flag on an event, OVIO holds the modifier's key instead: a name of `modifierNames`
// entering `pressedModifiers` presses the left-hand key of its modifier ("meta" is Super), leaving it releases
// the key. Typing "H" is therefore Shift down, H down and up, Shift up.
//
// The program makes one and hands it to whatever posts input; its state sits behind one lock, and its
// operations run one at a time.
// Thread: any.
class OVIO final {
 public:
  // What OVIO works with besides the injector.
  struct Dependencies {
    std::shared_ptr<platform::InputInjector> injector;
    std::shared_ptr<platform::DisplayList> displays;
    // True while the client runs in the login window or the screen is locked: pastes are typed then.
    std::function<bool()> typesInsteadOfPasting;
    // Puts plain text on the clipboard (replacing what is there) and returns once other programs can read it.
    // Without it pastes are typed.
    std::function<void(const std::string&)> setClipboardText;
  };

  explicit OVIO(Dependencies dependencies);

  // One on the X server's injector and display list; without an X server it posts nothing (and logs so).
  static std::shared_ptr<OVIO> makeOnXServer();
  // The program's instance, for its composition root: made on first use with makeOnXServer unless one was
  // installed.
  static std::shared_ptr<OVIO> shared();
  // Replaces the program's instance; null goes back to the default on next use.
  static void install(std::shared_ptr<OVIO> instance);

  // The names whose presses OVIO tracks as modifiers; only the first four map to flags.
  static const std::set<std::string>& modifierNames();

  // `key`: a key name of the name table, or one character (typed as that character). `code` is carried into
  // the book-keeping only.
  void keyDown(const std::string& key, int code = -1);
  void keyUp(const std::string& key, int code = -1);
  // Releases every key pressed through keyDown and not yet released.
  void releaseAllKeys();

  // Pointer input at root-window positions (pixels).
  void moveAndClick(double x, double y);
  void moveAndRightClick(double x, double y);
  void click(double x, double y);
  void rightClick(double x, double y);
  void mouseMove(double x, double y);
  void leftMouseDown(double x, double y);
  void leftMouseUp(double x, double y);
  void leftMouseDragged(double x, double y);
  void doubleClick(double x, double y);
  void rightMouseDown(double x, double y);
  void rightMouseUp(double x, double y);
  void rightMouseDragged(double x, double y);
  void rightDoubleClick(double x, double y);
  void otherMouseDown(double x, double y);
  void otherMouseUp(double x, double y);
  // Scrolls under the current pointer: positive `dy` lines up, positive `dx` lines left. x and y are not used.
  void scroll(int64_t dx, int64_t dy, double x, double y);

  // Types the characters of the US layout's two typing sets; every other character is skipped.
  void typeText(const std::string& text);
  // Pastes the text: typed in the login window or on a locked screen, else put on the clipboard and pasted
  // with Ctrl+V.
  void paste(const std::string& text);
  // The flags of the modifiers OVIO holds.
  uint64_t currentModifierFlags();

  // The top-left corner of a display in root-window coordinates; (0, 0) for a display that is not there.
  std::pair<int, int> displayOrigin(uint32_t displayID);

  // Null when no X server could be reached.
  platform::InputInjector* injector() { return dependencies_.injector.get(); }
  const Dependencies& dependencies() const { return dependencies_; }

  // For tests: the book-keeping.
  std::set<std::string> pressedModifiers();
  std::map<std::string, std::pair<std::string, int>> pressedKeys();

 private:
  void keyDownLocked(const std::string& key, int code);
  void keyUpLocked(const std::string& key, int code);
  // Posts the key event of step 7.2/8.1; the keysym it posted (0 when none).
  uint32_t postKey(const std::string& key, bool pressed);
  void holdModifier(const std::string& lowerName, bool held);
  void typeTextLocked(const std::string& text);
  void buttonAt(double x, double y, int button, bool pressed);

  Dependencies dependencies_;
  KeyboardManager keyboardManager_;
  std::mutex lock_;
  std::set<std::string> pressedModifiers_;
  std::map<std::string, std::pair<std::string, int>> pressedKeys_;
};

// Helpers shared with the key commands.
namespace text_input {
// The code points of UTF-8 text; invalid bytes count as U+FFFD.
std::u32string codePoints(const std::string& text);
std::string utf8(char32_t codePoint);
// The keysym that types the code point (Latin-1 keysyms are the code points, others are 0x1000000 plus it).
uint32_t keysymForCharacter(char32_t codePoint);
std::string lowercased(const std::string& text);  // ASCII letters only
}  // namespace text_input

}  // namespace orvanta
