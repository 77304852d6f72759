#include "client/media/input/keyboard_manager.h"

#include <array>
#include <utility>

namespace orvanta {

namespace {

struct Entry {
  std::string_view text;
  uint16_t code;
};

constexpr Entry kNames[] = {
    {"F1", 122},
    {"F2", 120},
    {"F3", 99},
    {"F4", 118},
    {"F5", 96},
    {"F6", 97},
    {"F7", 98},
    {"F8", 100},
    {"F9", 101},
    {"F10", 109},
    {"F11", 103},
    {"F12", 111},
    {"F13", 105},
    {"Home", 115},
    {"PageUp", 116},
    {"PageDown", 121},
    {"End", 119},
    {"ArrowUp", 126},
    {"ArrowDown", 125},
    {"ArrowLeft", 123},
    {"ArrowRight", 124},
    {"Delete", 117},  // forward delete
    {"Clear", 117},   // the same key as "Delete", not the keypad's clear key
    {"Meta", 55},
    {"Shift", 56},
    {"left_shift", 56},
    {"right_shift", 56},
    {"return_or_enter", 36},
    {"enter", 36},
    {"return", 36},
    {"Enter", 36},
    {"escape", 53},
    {"esc", 53},
    {"Esc", 53},
    {"Escape", 53},
    {"delete_or_backspace", 51},
    {"backspace", 51},
    {"Backspace", 51},
    {"tab", 48},
    {"Tab", 48},
    {"spacebar", 49},
    {"space", 49},
    {"Spacebar", 49},
    {"Space", 49},
    {" ", 49},
    {"hyphen", 27},
    {"-", 27},
    {"_", 27},
    {"`", 50},
    {"grave_accent_and_tilde", 50},
    {"~", 50},
    {"Control", 59},
    {"Alt", 58},
    {"Decimal", 65},
    {"NumLock", 71},
    {"Multiply", 67},
    {"Add", 69},
    {"Divide", 75},
    {"Subtract", 78},
};

// Each key of the US layout with its unshifted and shifted character.
constexpr std::array<std::pair<std::string_view, uint16_t>, 45> kCharacterKeys{{
    {"aA", 0},  {"sS", 1},   {"dD", 2},  {"fF", 3},  {"hH", 4},  {"gG", 5},  {"zZ", 6},  {"xX", 7},
    {"cC", 8},  {"vV", 9},   {"bB", 11}, {"qQ", 12}, {"wW", 13}, {"eE", 14}, {"rR", 15}, {"yY", 16},
    {"tT", 17}, {"oO", 31},  {"uU", 32}, {"iI", 34}, {"pP", 35}, {"lL", 37}, {"jJ", 38}, {"kK", 40},
    {"nN", 45}, {"mM", 46},  {"1!", 18}, {"2@", 19}, {"3#", 20}, {"4$", 21}, {"5%", 23}, {"6^", 22},
    {"7&", 26}, {"8*", 28},  {"9(", 25}, {"0)", 29}, {"=+", 24}, {"[{", 33}, {"]}", 30}, {"\\|", 42},
    {";:", 41}, {"'\"", 39}, {",<", 43}, {".>", 47}, {"/?", 44},
}};

constexpr std::string_view kModifierKeys[] = {"Meta", "tab", "Tab", "Control", "Alt"};

}  // namespace

std::optional<uint16_t> KeyboardManager::keyCode(std::string_view keyName) const {
  for (const auto& entry : kNames)
    if (entry.text == keyName)
      return entry.code;
  return std::nullopt;
}

std::optional<uint16_t> KeyboardManager::keyCodeForCharacter(std::string_view character) const {
  if (character.size() != 1)
    return std::nullopt;
  for (const auto& [characters, code] : kCharacterKeys)
    if (characters.find(character[0]) != std::string_view::npos)
      return code;
  return std::nullopt;
}

bool KeyboardManager::isModifierKey(std::string_view keyName) const {
  for (auto name : kModifierKeys)
    if (name == keyName)
      return true;
  return false;
}

}  // namespace orvanta
