#pragma once

#include <string>
#include <string_view>

namespace platform {

// How a secret (token, password, session code, PIN, key piece, connection id) appears in log lines, message
// texts and crash tags: an ellipsis, its last two characters and its length, "…42 (8)" — enough to tell two
// secrets apart in a log, never enough to use one. Shorter secrets than eight characters show only their
// length
// ("… (4)"), as does one whose last characters are not plain printable ASCII (a line break would split the
// log line). The length counts characters of UTF-8 text, bytes of anything else.
std::string maskSecret(std::string_view secret);

}  // namespace platform
