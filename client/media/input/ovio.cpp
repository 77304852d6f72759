#include "client/media/input/ovio.h"

#include <cmath>
#include <limits>
#include <string_view>

#include "client/logging/logging.h"
#include "client/media/input/modifier_flags.h"
#include "client/media/input/virtual_key_keysyms.h"
#include "platform/input/input_injector.h"
#include "platform/x11/display_list.h"

namespace orvanta {

namespace text_input {

std::u32string codePoints(const std::string& text) {
  std::u32string out;
  size_t i = 0;
  while (i < text.size()) {
    auto byte = static_cast<unsigned char>(text[i]);
    int length = byte < 0x80           ? 1
                 : (byte >> 5) == 0x6  ? 2
                 : (byte >> 4) == 0xE  ? 3
                 : (byte >> 3) == 0x1E ? 4
                                       : 0;
    char32_t cp = length == 1   ? byte
                  : length == 2 ? (byte & 0x1F)
                  : length == 3 ? (byte & 0x0F)
                                : (byte & 0x07);
    bool valid = length > 0 && i + static_cast<size_t>(length) <= text.size();
    for (int k = 1; valid && k < length; ++k) {
      auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((next & 0xC0) != 0x80)
        valid = false;
      cp = (cp << 6) | (next & 0x3F);
    }
    if (!valid) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(length);
  }
  return out;
}

std::string utf8(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

uint32_t keysymForCharacter(char32_t cp) {
  if ((cp >= 0x20 && cp <= 0x7E) || (cp >= 0xA0 && cp <= 0xFF))
    return static_cast<uint32_t>(cp);
  return 0x01000000u | static_cast<uint32_t>(cp);
}

std::string lowercased(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace text_input

namespace {

using text_input::codePoints;
using text_input::lowercased;

constexpr std::string_view kOvioComponent = "IO";
constexpr uint32_t kControlL = 0xffe3;
constexpr uint32_t kV = 'v';

// The key OVIO holds for a modifier name; 0 for names without a flag ("option").
uint32_t modifierKeysym(const std::string& lowerName) {
  if (lowerName == "shift")
    return 0xffe1;  // Shift_L
  if (lowerName == "control")
    return kControlL;
  if (lowerName == "alt")
    return 0xffe9;  // Alt_L
  if (lowerName == "meta")
    return 0xffeb;  // Super_L
  return 0;
}

constexpr std::u32string_view kUnshifted = U"abcdefghijklmnopqrstuvwxyz0123456789`-=[]\\;',./ ";
constexpr std::u32string_view kShifted = U"ABCDEFGHIJKLMNOPQRSTUVWXYZ~!@#$%^&*()_+{}|:\"<>?";

int pixel(double value) {
  if (!std::isfinite(value))
    return 0;
  double rounded = std::round(value);
  if (rounded > std::numeric_limits<int>::max())
    return std::numeric_limits<int>::max();
  if (rounded < std::numeric_limits<int>::min())
    return std::numeric_limits<int>::min();
  return static_cast<int>(rounded);
}

std::mutex sharedOvioLock;
std::shared_ptr<OVIO> sharedInstance;

}  // namespace

OVIO::OVIO(Dependencies dependencies) : dependencies_(std::move(dependencies)) {}

std::shared_ptr<OVIO> OVIO::makeOnXServer() {
  Dependencies dependencies;
  dependencies.injector = platform::makeX11InputInjector();
  dependencies.displays = platform::makeX11DisplayList();
  if (!dependencies.injector)
    Logging::shared().logger().error(std::string(kOvioComponent),
                                     "No X server to inject input into: remote input is dropped.");
  return std::make_shared<OVIO>(std::move(dependencies));
}

std::shared_ptr<OVIO> OVIO::shared() {
  std::lock_guard<std::mutex> guard(sharedOvioLock);
  if (!sharedInstance)
    sharedInstance = makeOnXServer();
  return sharedInstance;
}

void OVIO::install(std::shared_ptr<OVIO> instance) {
  std::lock_guard<std::mutex> guard(sharedOvioLock);
  sharedInstance = std::move(instance);
}

const std::set<std::string>& OVIO::modifierNames() {
  static const std::set<std::string> names{"shift", "control", "alt", "meta", "option"};
  return names;
}

void OVIO::holdModifier(const std::string& lowerName, bool held) {
  if (uint32_t keysym = modifierKeysym(lowerName); keysym != 0 && injector() != nullptr)
    injector()->key(keysym, held, platform::InputInjector::KeyMode::key);
}

uint32_t OVIO::postKey(const std::string& key, bool pressed) {
  if (injector() == nullptr)
    return 0;
  auto characters = codePoints(key);
  if (characters.size() < 2) {
    if (characters.empty())
      return 0;
    uint32_t keysym = text_input::keysymForCharacter(characters[0]);
    injector()->key(keysym, pressed, platform::InputInjector::KeyMode::character);
    return keysym;
  }
  auto code = keyboardManager_.keyCode(key);
  if (!code)
    return 0;
  auto keysym = keysymForVirtualKey(*code);
  if (!keysym)
    return 0;
  // A modifier key by name ("Meta") is the key OVIO holds for its flag: that hold is its press and release.
  std::string lower = lowercased(key);
  if (modifierNames().count(lower) != 0 && modifierKeysym(lower) == *keysym)
    return *keysym;
  injector()->key(*keysym, pressed, platform::InputInjector::KeyMode::key);
  return *keysym;
}

void OVIO::keyDown(const std::string& key, int code) {
  std::lock_guard<std::mutex> guard(lock_);
  keyDownLocked(key, code);
}

void OVIO::keyUp(const std::string& key, int code) {
  std::lock_guard<std::mutex> guard(lock_);
  keyUpLocked(key, code);
}

void OVIO::keyDownLocked(const std::string& key, int code) {
  std::string lower = lowercased(key);
  // The modifier is held before its own key goes down, so the key's press already carries it.
  if (modifierNames().count(lower) != 0 && pressedModifiers_.insert(lower).second)
    holdModifier(lower, true);
  if (postKey(key, true) == 0)
    return;
  pressedKeys_[key + "-" + std::to_string(code)] = {key, code};
}

void OVIO::keyUpLocked(const std::string& key, int code) {
  postKey(key, false);
  std::string lower = lowercased(key);
  if (pressedModifiers_.erase(lower) != 0)
    holdModifier(lower, false);
  pressedKeys_.erase(key + "-" + std::to_string(code));
}

void OVIO::releaseAllKeys() {
  std::lock_guard<std::mutex> guard(lock_);
  auto keys = pressedKeys_;
  for (const auto& [entry, value] : keys)
    keyUpLocked(value.first, value.second);
}

void OVIO::buttonAt(double x, double y, int button, bool pressed) {
  if (injector() == nullptr)
    return;
  injector()->moveTo(pixel(x), pixel(y));
  injector()->button(static_cast<platform::PointerButton>(button), pressed);
}

// X has no click at a position without the pointer going there: every pointer operation moves first.
void OVIO::moveAndClick(double x, double y) {
  click(x, y);
}
void OVIO::moveAndRightClick(double x, double y) {
  rightClick(x, y);
}
void OVIO::click(double x, double y) {
  buttonAt(x, y, 1, true);
  buttonAt(x, y, 1, false);
}
void OVIO::rightClick(double x, double y) {
  buttonAt(x, y, 3, true);
  buttonAt(x, y, 3, false);
}
void OVIO::mouseMove(double x, double y) {
  if (injector() != nullptr)
    injector()->moveTo(pixel(x), pixel(y));
}
void OVIO::leftMouseDown(double x, double y) {
  buttonAt(x, y, 1, true);
}
void OVIO::leftMouseUp(double x, double y) {
  buttonAt(x, y, 1, false);
}
void OVIO::leftMouseDragged(double x, double y) {
  mouseMove(x, y);
}
void OVIO::doubleClick(double x, double y) {
  click(x, y);
  click(x, y);
}
void OVIO::rightMouseDown(double x, double y) {
  buttonAt(x, y, 3, true);
}
void OVIO::rightMouseUp(double x, double y) {
  buttonAt(x, y, 3, false);
}
void OVIO::rightMouseDragged(double x, double y) {
  mouseMove(x, y);
}
void OVIO::rightDoubleClick(double x, double y) {
  rightClick(x, y);
  rightClick(x, y);
}
void OVIO::otherMouseDown(double x, double y) {
  buttonAt(x, y, 2, true);
}
void OVIO::otherMouseUp(double x, double y) {
  buttonAt(x, y, 2, false);
}

void OVIO::scroll(int64_t dx, int64_t dy, double, double) {
  if (injector() != nullptr)
    injector()->scroll(dy, dx);
}

void OVIO::typeText(const std::string& text) {
  std::lock_guard<std::mutex> guard(lock_);
  typeTextLocked(text);
}

void OVIO::typeTextLocked(const std::string& text) {
  for (char32_t c : codePoints(text)) {
    std::string character = text_input::utf8(c);
    if (kUnshifted.find(c) != std::u32string_view::npos) {
      keyDownLocked(character, -1);
      keyUpLocked(character, -1);
    } else if (kShifted.find(c) != std::u32string_view::npos) {
      keyDownLocked("shift", -1);
      keyDownLocked(character, -1);
      keyUpLocked(character, -1);
      keyUpLocked("shift", -1);
    }
  }
}

void OVIO::paste(const std::string& text) {
  bool type = !dependencies_.setClipboardText ||
              (dependencies_.typesInsteadOfPasting && dependencies_.typesInsteadOfPasting());
  if (type) {
    typeText(text);
    return;
  }
  dependencies_.setClipboardText(text);
  std::lock_guard<std::mutex> guard(lock_);
  if (injector() == nullptr)
    return;
  // The platform's paste shortcut. The X server delivers it to the focused window, the client's own included.
  injector()->key(kControlL, true, platform::InputInjector::KeyMode::key);
  injector()->key(kV, true, platform::InputInjector::KeyMode::key);
  injector()->key(kV, false, platform::InputInjector::KeyMode::key);
  injector()->key(kControlL, false, platform::InputInjector::KeyMode::key);
}

uint64_t OVIO::currentModifierFlags() {
  std::lock_guard<std::mutex> guard(lock_);
  return modifierFlags(pressedModifiers_);
}

std::pair<int, int> OVIO::displayOrigin(uint32_t displayID) {
  if (dependencies_.displays)
    for (const auto& display : dependencies_.displays->displays())
      if (display.id == displayID)
        return {display.frame.x, display.frame.y};
  return {0, 0};
}

std::set<std::string> OVIO::pressedModifiers() {
  std::lock_guard<std::mutex> guard(lock_);
  return pressedModifiers_;
}

std::map<std::string, std::pair<std::string, int>> OVIO::pressedKeys() {
  std::lock_guard<std::mutex> guard(lock_);
  return pressedKeys_;
}

}  // namespace orvanta
