#pragma once

#include <cstddef>
#include <string_view>

namespace orvanta {

// Overwrites the value of every "<key>=<value>" argument in an argument block (NUL-separated, as the kernel
// keeps it) with '*', keeping its length. Returns how many arguments were wiped.
size_t wipeArgumentValues(char* begin, char* end, std::string_view key);

// The same over this process's own argument vector (the memory behind /proc/self/cmdline), so that a secret
// given on the command line cannot be read by others with `ps` once the program has taken its copy.
size_t wipeProcessArgumentValues(std::string_view key);

}  // namespace orvanta
