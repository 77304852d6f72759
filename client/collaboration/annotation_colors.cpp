#include "client/collaboration/annotation_colors.h"

#include <cctype>
#include <string>

#include "base/hex.h"

namespace orvanta {
namespace {

std::optional<AnnotationColor> fromHex(std::string_view text) {
  if (!text.empty() && text.front() == '#')
    text.remove_prefix(1);
  if (text.size() != 6)
    return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    const int digit = hexDigitValue(c);
    if (digit < 0)
      return std::nullopt;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return AnnotationColor{((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0,
                         (value & 0xFF) / 255.0, 1.0};
}

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

AnnotationColor AnnotationColor::withAlpha(double value) const {
  AnnotationColor copy = *this;
  if (!clear)
    copy.alpha = value;
  return copy;
}

AnnotationColor DefaultAnnotationPalette::red() const {
  return *fromHex("#C32B2B");
}

AnnotationColor DefaultAnnotationPalette::gray() const {
  return *fromHex("#A3A3A6");
}

std::optional<AnnotationColor> colorFromNameOrHex(std::optional<std::string_view> text,
                                                  const AnnotationPalette& palette) {
  if (!text)
    return std::nullopt;
  std::string_view trimmed = *text;
  while (!trimmed.empty() && isSpace(trimmed.front()))
    trimmed.remove_prefix(1);
  while (!trimmed.empty() && isSpace(trimmed.back()))
    trimmed.remove_suffix(1);
  if (trimmed.empty())
    return std::nullopt;
  std::string lower(trimmed);
  for (char& c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "red")
    return fromHex("#FF0000");
  if (lower == "green")
    return fromHex("#008000");
  if (lower == "blue")
    return fromHex("#0000FF");
  if (lower == "black")
    return AnnotationColor{0, 0, 0, 1};
  if (lower == "white")
    return AnnotationColor{1, 1, 1, 1};
  if (lower == "yellow")
    return AnnotationColor{1, 1, 0, 1};
  if (lower == "gray" || lower == "grey")
    return palette.gray();
  if (lower == "transparent")
    return AnnotationColor{0, 0, 0, 0, true};
  return fromHex(lower);
}

}  // namespace orvanta
