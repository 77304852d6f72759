#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrix {

// The first `count` characters of a UTF-8 text. Characters are code points, so a cut never splits the bytes
// of one character; a byte that starts no valid sequence counts as one character.
std::string prefixCharacters(std::string_view text, std::size_t count);

}  // namespace kestrix
