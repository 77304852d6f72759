#pragma once

#include <string>

namespace orvanta {

// Words a cancel or a time-out into a run's standard error: a cancel wins over a time-out; an empty stderr
// becomes the notice, any other gets a line feed and the notice; with neither flag stderr is unchanged.
std::string annotateStderr(std::string stderrText, bool timedOut, bool cancelled, double timeoutSeconds);

}  // namespace orvanta
