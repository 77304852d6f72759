#pragma once

#include <string>

namespace orvanta {

// Signalling text as it may be written to a log: JSON whose credentials are replaced by "<redacted>" (the
// values of keys such as "token", "password", "credential", "username", "ice-pwd", "ice-ufrag", and the
// ICE user and password lines inside "sdp" texts). Text that is not JSON is not shown at all, only its length.
std::string redactSignalling(const std::string& message);

}  // namespace orvanta
