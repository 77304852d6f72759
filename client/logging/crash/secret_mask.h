#pragma once

#include <string>
#include <string_view>

namespace orvanta {

// What may be shown of a secret (session code, session id) in logs and crash tags: its last two characters and
// its length, "**34 (6)"; a secret of four characters or fewer shows only its length, "** (3)".
// (Kept here until the program-wide masking helper is in place; then this forwards to it.)
std::string maskSecret(std::string_view secret);

}  // namespace orvanta
