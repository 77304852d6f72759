#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvanta {

// The names received files get inside their session folder. A server's name is outside input: whatever it
// holds, the result is one plain name in the folder.
struct ReceivedFileName {
  // The longest name a folder entry may have, in bytes.
  static constexpr std::size_t kMaxBytes = 255;

  // The name as a person should see it: control characters, the Unicode format characters (bidirectional
  // overrides, zero-width characters and the like, which make a name read as something it is not) and bytes
  // that are no UTF-8 each become "_"; the rest is kept as it is.
  static std::string shown(std::string_view serverName);

  // `shown`, with "/" also "_"; "", "." and ".." become "download"; the result is cut to at most kMaxBytes
  // bytes without splitting a UTF-8 sequence, and is never empty.
  static std::string plain(std::string_view serverName);

  // The n-th name tried when the plain name is taken: n = 0 is the name itself, then "base n.ext" with the
  // dot written even when there is no extension ("notes" → "notes 1."). The base is cut so the whole name
  // stays within kMaxBytes.
  static std::string candidate(const std::string& plainName, unsigned n);
};

}  // namespace orvanta
