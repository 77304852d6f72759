#pragma once

#include <systemd/sd-bus.h>

#include <string>
#include <vector>

#include "platform/ipc/bus_value.h"

// Conversions between sd-bus messages and `BusValue`s; used by the sd-bus connection only (and the fuzz
// harness of the readers built on it).
namespace platform::ipc::sdbus {

// Appends the values to the message's body; false (with `error`) when sd-bus refuses one of them.
bool appendValues(sd_bus_message* message, const std::vector<BusValue>& values, std::string& error);

// Reads the whole body from the current position; false (with `error`) when it cannot be read.
bool readValues(sd_bus_message* message, std::vector<BusValue>& values, std::string& error);

}  // namespace platform::ipc::sdbus
