#pragma once

#include <string>

namespace platform {
struct DisplayInfo;
}

namespace orvanta {

// The identifier of the physical monitor behind a display: vendor, model and serial numbers of its EDID
// ("4268-41240-12345"); for a monitor without EDID (virtual machines, Xvfb, monitors laid out by hand) one
// made from the monitor's name ("monitor:LEFT"), so two such displays never share an identifier.
std::string physicalDisplayID(const platform::DisplayInfo& display);

}  // namespace orvanta
