#include "platform/input/xinput_devices.h"

#include <X11/extensions/XInput2.h>

#include <cstring>
#include <string_view>

#include "platform/x11/x11_support.h"

namespace platform::x11 {

namespace {

bool isXtestDevice(Display* display, const XIDeviceInfo& info) {
  // The server marks its XTEST slaves with this property; older servers only by name.
  Atom property = XInternAtom(display, "XTEST Device", True);
  if (property != None) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    int status = XIGetProperty(display, info.deviceid, property, 0, 1, False, AnyPropertyType, &type, &format,
                               &items, &after, &data);
    if (data != nullptr)
      XFree(data);
    if (status == Success && type != None)
      return true;
  }
  return info.name != nullptr && std::string_view(info.name).find("XTEST") != std::string_view::npos;
}

}  // namespace

bool initXInput(Display* display, int& opcode) {
  int event = 0, error = 0;
  if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error))
    return false;
  int major = 2, minor = 2;
  return XIQueryVersion(display, &major, &minor) == Success && (major > 2 || (major == 2 && minor >= 2));
}

InjectedDeviceIds injectedDevices(Display* display) {
  InjectedDeviceIds ids;
  int count = 0;
  XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
  if (devices == nullptr)
    return ids;
  int corePointer = -1, coreKeyboard = -1;
  for (int i = 0; i < count; ++i) {
    std::string_view name = devices[i].name != nullptr ? devices[i].name : "";
    if (devices[i].use == XIMasterPointer && name == "Virtual core pointer")
      corePointer = devices[i].deviceid;
    if (devices[i].use == XIMasterKeyboard && name == "Virtual core keyboard")
      coreKeyboard = devices[i].deviceid;
  }
  withErrorTrap(display, [&] {
    for (int i = 0; i < count; ++i) {
      const XIDeviceInfo& info = devices[i];
      if (info.use == XISlavePointer && info.attachment == corePointer && isXtestDevice(display, info))
        ids.pointer = info.deviceid;
      if (info.use == XISlaveKeyboard && info.attachment == coreKeyboard && isXtestDevice(display, info))
        ids.keyboard = info.deviceid;
    }
  });
  XIFreeDeviceInfo(devices);
  return ids;
}

std::vector<int> physicalSlaveDevices(Display* display) {
  std::vector<int> result;
  InjectedDeviceIds injected = injectedDevices(display);
  int count = 0;
  XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
  if (devices == nullptr)
    return result;
  for (int i = 0; i < count; ++i) {
    const XIDeviceInfo& info = devices[i];
    if ((info.use == XISlavePointer || info.use == XISlaveKeyboard) && !injected.contains(info.deviceid))
      result.push_back(info.deviceid);
  }
  XIFreeDeviceInfo(devices);
  return result;
}

DeviceTree deviceTree(Display* display) {
  DeviceTree tree;
  int count = 0;
  XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
  if (devices == nullptr)
    return tree;
  for (int i = 0; i < count; ++i) {
    if (devices[i].use == XIMasterPointer || devices[i].use == XIMasterKeyboard)
      tree.masters.insert(devices[i].deviceid);
    if (devices[i].use == XISlavePointer)
      tree.pointerMasterOf[devices[i].deviceid] = devices[i].attachment;
  }
  XIFreeDeviceInfo(devices);
  return tree;
}

}  // namespace platform::x11

namespace platform {

InjectedDeviceIds queryInjectedDeviceIds() {
  Display* display = x11::openDisplay();
  if (display == nullptr)
    return {};
  InjectedDeviceIds ids;
  {
    x11::ConnectionUse use;
    int opcode = 0;
    if (x11::initXInput(display, opcode))
      ids = x11::injectedDevices(display);
  }
  x11::closeDisplay(display);
  return ids;
}

}  // namespace platform
