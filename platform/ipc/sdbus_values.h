#pragma once

#include <systemd/sd-bus.h>

#include <vector>

#include "base/expected.h"
#include "platform/ipc/bus_value.h"

// Conversions between sd-bus messages and `BusValue`s; used by the sd-bus connection only (and the fuzz
// harness of the readers built on it).
namespace platform::ipc::sdbus {

// Appends the values to the message's body; an error when sd-bus refuses one of them.
orvanta::Expected<void> appendValues(sd_bus_message* message, const std::vector<BusValue>& values);

// Reads the whole body from the current position; an error when it cannot be read.
orvanta::Expected<std::vector<BusValue>> readValues(sd_bus_message* message);

}  // namespace platform::ipc::sdbus
