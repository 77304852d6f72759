#pragma once

#include <string>
#include <string_view>

namespace orvanta {

// The user's text for a key of the translation tables, or "NT-[<key>]-" (and a warning in the log) when the
// key has none. Callable from any thread; the first call reads the tables and chooses the language for the
// whole run.
std::string localized(std::string_view key);

}  // namespace orvanta
