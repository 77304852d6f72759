#pragma once

#include <string>
#include <string_view>

namespace orvanta {

// What logs and crash tags show of a session code, session identifier or a link that carries one: never the
// text, only how long it was, so a support engineer can still tell an empty code from a nine-digit one.
inline std::string maskedCode(std::string_view code) {
  return "<masked:" + std::to_string(code.size()) + ">";
}

}  // namespace orvanta
