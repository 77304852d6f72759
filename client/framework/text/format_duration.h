#pragma once

#include <string>

namespace orvanta {

// A number of seconds as English text with hours, minutes and seconds, whatever the user's language: units
// that are zero are left out ("1 hr, 1 sec"), zero itself is "0 sec", fractions of a second are cut off, and
// a negative duration is its absolute value preceded by "-". A value that is not a finite number gives "".
std::string formatDuration(double seconds);

}  // namespace orvanta
