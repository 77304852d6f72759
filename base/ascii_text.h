#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace orvanta {

// `text` without the white space (C locale) at either end.
inline std::string_view trimmedText(std::string_view text) {
  const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && isSpace(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back()))
    text.remove_suffix(1);
  return text;
}

// `text` with its ASCII letters in lower case.
inline std::string asciiLowercased(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// `text` with its ASCII letters in upper case.
inline std::string asciiUppercased(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace orvanta
