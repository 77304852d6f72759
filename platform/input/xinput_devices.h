#pragma once

#include <map>
#include <set>
#include <vector>

#include <X11/Xlib.h>

#include "platform/input/injected_input.h"

// Internal to platform/input: nothing outside it includes this header. Every function here makes XInput
// requests: the caller holds a `ConnectionUse`.
namespace platform::x11 {

// Asks for XInput 2.2 on the connection (raw events during other clients' grabs need 2.1, device grabs 2.0);
// false when the server lacks it. Gives the extension's opcode.
bool initXInput(Display* display, int& opcode);

// The core XTEST pair: the XTEST slaves attached to the virtual core pointer and keyboard.
InjectedDeviceIds injectedDevices(Display* display);

// Every slave keyboard and pointer attached to a master, except the core XTEST pair.
std::vector<int> physicalSlaveDevices(Display* display);

// The master devices, and for each slave pointer the master pointer it is attached to.
struct DeviceTree {
  std::set<int> masters;
  std::map<int, int> pointerMasterOf;
};
DeviceTree deviceTree(Display* display);

}  // namespace platform::x11
