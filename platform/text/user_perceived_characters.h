#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// The number of characters a reader sees in UTF-8 text: a letter with its combining marks, a flag or an emoji
// sequence counts once (extended grapheme clusters). Invalid bytes count as one character each.
std::size_t userPerceivedCharacterCount(std::string_view utf8);

}  // namespace platform
