#include "client/media/input/key.h"

#include <array>
#include <string_view>

namespace orvanta {

namespace {

struct Row {
  Key key;
  uint8_t code;
  std::string_view text;
};

constexpr Row kRows[] = {
    {Key::a, 0x00, "A"},
    {Key::b, 0x0B, "B"},
    {Key::c, 0x08, "C"},
    {Key::d, 0x02, "D"},
    {Key::e, 0x0E, "E"},
    {Key::f, 0x03, "F"},
    {Key::g, 0x05, "G"},
    {Key::h, 0x04, "H"},
    {Key::i, 0x22, "I"},
    {Key::j, 0x26, "J"},
    {Key::k, 0x28, "K"},
    {Key::l, 0x25, "L"},
    {Key::m, 0x2E, "M"},
    {Key::n, 0x2D, "N"},
    {Key::o, 0x1F, "O"},
    {Key::p, 0x23, "P"},
    {Key::q, 0x0C, "Q"},
    {Key::r, 0x0F, "R"},
    {Key::s, 0x01, "S"},
    {Key::t, 0x11, "T"},
    {Key::u, 0x20, "U"},
    {Key::v, 0x09, "V"},
    {Key::w, 0x0D, "W"},
    {Key::x, 0x07, "X"},
    {Key::y, 0x10, "Y"},
    {Key::z, 0x06, "Z"},
    {Key::zero, 0x1D, "0"},
    {Key::one, 0x12, "1"},
    {Key::two, 0x13, "2"},
    {Key::three, 0x14, "3"},
    {Key::four, 0x15, "4"},
    {Key::five, 0x17, "5"},
    {Key::six, 0x16, "6"},
    {Key::seven, 0x1A, "7"},
    {Key::eight, 0x1C, "8"},
    {Key::nine, 0x19, "9"},
    {Key::period, 0x2F, "."},
    {Key::quote, 0x27, "\""},
    {Key::rightBracket, 0x1E, "]"},
    {Key::semicolon, 0x29, ";"},
    {Key::slash, 0x2C, "/"},
    {Key::backslash, 0x2A, "\\"},
    {Key::comma, 0x2B, ","},
    {Key::equal, 0x18, "="},
    {Key::grave, 0x32, "`"},
    {Key::leftBracket, 0x21, "["},
    {Key::minus, 0x1B, "-"},
    {Key::space, 0x31, "\u2423"},
    {Key::tab, 0x30, "\u21E5"},
    {Key::return_, 0x24, "\u21A9\uFE0E"},
    {Key::command, 0x37, "\u2318"},
    {Key::rightCommand, 0x36, "\u2318"},
    {Key::option, 0x3A, "\u2325"},
    {Key::rightOption, 0x3D, "\u2325"},
    {Key::control, 0x3B, "\u2303"},
    {Key::rightControl, 0x3E, "\u2303"},
    {Key::shift, 0x38, "\u21E7"},
    {Key::rightShift, 0x3C, "\u21E7"},
    {Key::function, 0x3F, "fn"},
    {Key::capsLock, 0x39, "\u21EA"},
    {Key::pageUp, 0x74, "\u21DE"},
    {Key::pageDown, 0x79, "\u21DF"},
    {Key::home, 0x73, "\u2196"},
    {Key::end, 0x77, "\u2198"},
    {Key::upArrow, 0x7E, "\u2191"},
    {Key::rightArrow, 0x7C, "\u2192"},
    {Key::downArrow, 0x7D, "\u2193"},
    {Key::leftArrow, 0x7B, "\u2190"},
    {Key::f1, 0x7A, "\uF860F1"},
    {Key::f2, 0x78, "\uF860F2"},
    {Key::f3, 0x63, "\uF860F3"},
    {Key::f4, 0x76, "\uF860F4"},
    {Key::f5, 0x60, "\uF860F5"},
    {Key::f6, 0x61, "\uF860F6"},
    {Key::f7, 0x62, "\uF860F7"},
    {Key::f8, 0x64, "\uF860F8"},
    {Key::f9, 0x65, "\uF860F9"},
    {Key::f10, 0x6D, "\uF861F10"},
    {Key::f11, 0x67, "\uF861F11"},
    {Key::f12, 0x6F, "\uF861F12"},
    {Key::f13, 0x69, "\uF861F13"},
    {Key::f14, 0x6B, "\uF861F14"},
    {Key::f15, 0x71, "\uF861F15"},
    {Key::f16, 0x6A, "\uF861F16"},
    {Key::f17, 0x40, "\uF861F17"},
    {Key::f18, 0x4F, "\uF861F18"},
    {Key::f19, 0x50, "\uF861F19"},
    {Key::f20, 0x5A, "\uF861F20"},
    {Key::keypad0, 0x52, "0"},
    {Key::keypad1, 0x53, "1"},
    {Key::keypad2, 0x54, "2"},
    {Key::keypad3, 0x55, "3"},
    {Key::keypad4, 0x56, "4"},
    {Key::keypad5, 0x57, "5"},
    {Key::keypad6, 0x58, "6"},
    {Key::keypad7, 0x59, "7"},
    {Key::keypad8, 0x5B, "8"},
    {Key::keypad9, 0x5C, "9"},
    {Key::keypadClear, 0x47, "\u2327"},
    {Key::keypadDecimal, 0x41, "."},
    {Key::keypadDivide, 0x4B, "/"},
    {Key::keypadEnter, 0x4C, "\u21A9\uFE0E"},
    {Key::keypadEquals, 0x51, "="},
    {Key::keypadMinus, 0x4E, "-"},
    {Key::keypadMultiply, 0x43, "\U0001D5D1"},
    {Key::keypadPlus, 0x45, "+"},
    {Key::escape, 0x35, "\u238B"},
    {Key::delete_, 0x33, "\u232B"},
    {Key::forwardDelete, 0x75, "\u2326"},
    {Key::help, 0x72, "?\u20DD"},
    {Key::volumeUp, 0x48, "\U0001F50A"},
    {Key::volumeDown, 0x49, "\U0001F509"},
    {Key::mute, 0x4A, "\U0001F507"},
};
static_assert(std::size(kRows) == 113);

const Row& rowOf(Key key) {
  // The rows follow the enumeration's order.
  return kRows[static_cast<size_t>(key)];
}

}  // namespace

uint32_t carbonKeyCode(Key key) {
  return rowOf(key).code;
}

std::optional<Key> keyFromCarbonKeyCode(uint32_t code) {
  for (const auto& row : kRows)
    if (row.code == code)
      return row.key;
  return std::nullopt;
}

std::string description(Key key) {
  return std::string(rowOf(key).text);
}

}  // namespace orvanta
