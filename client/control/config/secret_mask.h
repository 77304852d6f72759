#pragma once

#include <string>
#include <string_view>

namespace orvanta {

// The loggable form of a secret (session code, password, key piece): its last two characters and its length,
// as in "…42 (8)". Values of four characters or fewer show only their length ("… (3)"), so that the mask
// never gives away most of a short value. Characters are counted as UTF-8 code points.
std::string maskSecret(std::string_view secret);

}  // namespace orvanta
