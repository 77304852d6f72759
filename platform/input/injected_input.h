#pragma once

namespace platform {

// What "injected" means for the whole client: an input event whose XInput2 source device is the core XTEST
// slave ("Virtual core XTEST pointer" or "Virtual core XTEST keyboard"), the devices through which plain
// XTest requests enter the server. Remote control injects through them, so its input counts as injected.
// Other programs that use XTest (on-screen keyboards, automation tools) enter through the same devices and
// count as injected too; input of other master devices, including their own XTEST slaves, counts as local.
struct InjectedDeviceIds {
  int pointer = -1;
  int keyboard = -1;

  bool contains(int sourceDevice) const {
    return sourceDevice > 0 && (sourceDevice == pointer || sourceDevice == keyboard);
  }
  bool operator==(const InjectedDeviceIds&) const = default;
};

// The device ids of the core XTEST pair on the server named by $DISPLAY; both -1 when there is no server or
// it lacks XInput 2.2. Asks the server each time (ids change only when devices are added or removed).
InjectedDeviceIds queryInjectedDeviceIds();

}  // namespace platform
