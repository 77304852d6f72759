#include "client/media/input/virtual_key_keysyms.h"

#include <array>

namespace orvanta {

namespace {

// Keysym values from the X protocol's keysym list (plain numbers: feature code includes no X header).
constexpr std::array<uint32_t, 127> kKeysyms = [] {
  std::array<uint32_t, 127> table{};
  auto set = [&](uint16_t code, uint32_t keysym) { table[code] = keysym; };
  // Letters, digits and punctuation: their Latin-1 keysyms equal the characters.
  set(0x00, 'a');
  set(0x01, 's');
  set(0x02, 'd');
  set(0x03, 'f');
  set(0x04, 'h');
  set(0x05, 'g');
  set(0x06, 'z');
  set(0x07, 'x');
  set(0x08, 'c');
  set(0x09, 'v');
  set(0x0B, 'b');
  set(0x0C, 'q');
  set(0x0D, 'w');
  set(0x0E, 'e');
  set(0x0F, 'r');
  set(0x10, 'y');
  set(0x11, 't');
  set(0x12, '1');
  set(0x13, '2');
  set(0x14, '3');
  set(0x15, '4');
  set(0x16, '6');
  set(0x17, '5');
  set(0x18, '=');
  set(0x19, '9');
  set(0x1A, '7');
  set(0x1B, '-');
  set(0x1C, '8');
  set(0x1D, '0');
  set(0x1E, ']');
  set(0x1F, 'o');
  set(0x20, 'u');
  set(0x21, '[');
  set(0x22, 'i');
  set(0x23, 'p');
  set(0x24, 0xff0d);  // Return
  set(0x25, 'l');
  set(0x26, 'j');
  set(0x27, '\'');
  set(0x28, 'k');
  set(0x29, ';');
  set(0x2A, '\\');
  set(0x2B, ',');
  set(0x2C, '/');
  set(0x2D, 'n');
  set(0x2E, 'm');
  set(0x2F, '.');
  set(0x30, 0xff09);  // Tab
  set(0x31, ' ');
  set(0x32, '`');
  set(0x33, 0xff08);      // BackSpace
  set(0x35, 0xff1b);      // Escape
  set(0x36, 0xffec);      // Super_R
  set(0x37, 0xffeb);      // Super_L
  set(0x38, 0xffe1);      // Shift_L
  set(0x39, 0xffe5);      // Caps_Lock
  set(0x3A, 0xffe9);      // Alt_L
  set(0x3B, 0xffe3);      // Control_L
  set(0x3C, 0xffe2);      // Shift_R
  set(0x3D, 0xffea);      // Alt_R
  set(0x3E, 0xffe4);      // Control_R
  set(0x40, 0xffce);      // F17
  set(0x41, 0xffae);      // KP_Decimal
  set(0x43, 0xffaa);      // KP_Multiply
  set(0x45, 0xffab);      // KP_Add
  set(0x47, 0xff7f);      // Num_Lock: the keypad's clear key sits where PC keyboards have NumLock
  set(0x48, 0x1008ff13);  // XF86AudioRaiseVolume
  set(0x49, 0x1008ff11);  // XF86AudioLowerVolume
  set(0x4A, 0x1008ff12);  // XF86AudioMute
  set(0x4B, 0xffaf);      // KP_Divide
  set(0x4C, 0xff8d);      // KP_Enter
  set(0x4E, 0xffad);      // KP_Subtract
  set(0x4F, 0xffcf);      // F18
  set(0x50, 0xffd0);      // F19
  set(0x51, 0xffbd);      // KP_Equal
  for (uint16_t digit = 0; digit <= 7; ++digit)
    set(static_cast<uint16_t>(0x52 + digit), 0xffb0 + digit);  // KP_0 .. KP_7
  set(0x5A, 0xffd1);                                           // F20
  set(0x5B, 0xffb8);                                           // KP_8
  set(0x5C, 0xffb9);                                           // KP_9
  set(0x60, 0xffc2);                                           // F5
  set(0x61, 0xffc3);                                           // F6
  set(0x62, 0xffc4);                                           // F7
  set(0x63, 0xffc0);                                           // F3
  set(0x64, 0xffc5);                                           // F8
  set(0x65, 0xffc6);                                           // F9
  set(0x67, 0xffc8);                                           // F11
  set(0x69, 0xffca);                                           // F13
  set(0x6A, 0xffcd);                                           // F16
  set(0x6B, 0xffcb);                                           // F14
  set(0x6D, 0xffc7);                                           // F10
  set(0x6F, 0xffc9);                                           // F12
  set(0x71, 0xffcc);                                           // F15
  set(0x72, 0xff6a);                                           // Help
  set(0x73, 0xff50);                                           // Home
  set(0x74, 0xff55);                                           // Prior (page up)
  set(0x75, 0xffff);                                           // Delete (forward)
  set(0x76, 0xffc1);                                           // F4
  set(0x77, 0xff57);                                           // End
  set(0x78, 0xffbf);                                           // F2
  set(0x79, 0xff56);                                           // Next (page down)
  set(0x7A, 0xffbe);                                           // F1
  set(0x7B, 0xff51);                                           // Left
  set(0x7C, 0xff53);                                           // Right
  set(0x7D, 0xff54);                                           // Down
  set(0x7E, 0xff52);                                           // Up
  return table;
}();

}  // namespace

std::optional<uint32_t> keysymForVirtualKey(uint16_t code) {
  if (code >= kKeysyms.size() || kKeysyms[code] == 0)
    return std::nullopt;
  return kKeysyms[code];
}

}  // namespace orvanta
