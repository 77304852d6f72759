#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvanta {

// The text between the first occurrence of `from` and the first occurrence of `to` after it (possibly empty);
// nothing when either marker is missing. An empty marker counts as missing. Case-sensitive.
std::optional<std::string> slice(std::string_view text, std::string_view from, std::string_view to);

}  // namespace orvanta
