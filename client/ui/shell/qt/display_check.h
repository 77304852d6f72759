#pragma once

#include <optional>
#include <string>

namespace orvanta {

// Whether the windows can be shown at all, asked before the toolkit starts (which otherwise ends the process
// with a message of its own). Only the X11 platform is checked; a platform chosen by QT_QPA_PLATFORM that
// needs no display (offscreen) passes. The reason, for the user, when there is no display to open.
std::optional<std::string> displayProblem();

}  // namespace orvanta
