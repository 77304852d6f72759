#include "agent/ui/panes/pane_services.h"

#include <QChar>

#include "platform/text/user_perceived_characters.h"

namespace tarsel {
namespace {

// The code point that starts at `at` and its length in bytes; none for a byte that starts no valid sequence.
std::optional<std::pair<char32_t, std::size_t>> decodeAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if (lead < 0x80)
    return std::pair<char32_t, std::size_t>{lead, 1};
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return std::nullopt;
  }
  if (at + length > text.size())
    return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80)
      return std::nullopt;
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    return std::nullopt;
  return std::pair<char32_t, std::size_t>{value, length};
}

bool isWhiteSpace(char32_t c) {
  // QChar's test covers the separators, the ASCII controls \t..\r, U+0085 and U+00A0; U+180E is no longer one.
  return QChar::isSpace(c);
}

}  // namespace

std::string trimmedText(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const auto point = decodeAt(text, begin);
    if (!point || !isWhiteSpace(point->first))
      break;
    begin += point->second;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Back to the start of the last sequence: at most three continuation bytes.
    std::size_t start = end - 1;
    while (start > begin && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
      --start;
    const auto point = decodeAt(text, start);
    if (!point || start + point->second != end || !isWhiteSpace(point->first))
      break;
    end = start;
  }
  return std::string(text.substr(begin, end - begin));
}

int characterCount(std::string_view text) {
  return static_cast<int>(platform::userPerceivedCharacterCount(text));
}

int storedGroupKeyLength(const PaneServices& services) {
  const auto stored = services.get(StorageKey::groupKey);
  return stored ? characterCount(trimmedText(*stored)) : 0;
}

void validateGroupKey(PaneServices& services, std::string_view key) {
  auto trimmed = trimmedText(key);
  if (trimmed.empty())
    return;
  services.post(TarselClientUserEvent{TarselClientUserEvent::ValidateGroupKey{std::move(trimmed)}});
}

void revalidateStoredGroupKey(PaneServices& services) {
  if (const auto stored = services.get(StorageKey::groupKey))
    validateGroupKey(services, *stored);
}

}  // namespace tarsel
