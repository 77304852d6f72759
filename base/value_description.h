#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Text forms of model values for logs and debugging, written the way the values print on the platform the
// models come from: texts quoted, "Optional(...)" and "nil", "[a, b]", "[:]" for an empty map, doubles always
// with a fraction ("0.0"). Secrets are never printed: their fields show `kMaskedValue`.
namespace orvanta::value_description {

inline constexpr std::string_view kMaskedValue = "<masked>";

// "\"text\"" with quotes, backslashes and control characters escaped.
std::string quoted(std::string_view text);

// Shortest text that reads back as the same double, always with a fraction or exponent: "0.075", "1.0",
// "nan".
std::string number(double value);

// "2026-01-02 03:04:05 +0000" (UTC, whole seconds).
std::string date(std::chrono::time_point<std::chrono::system_clock, std::chrono::duration<double>> value);

inline std::string boolean(bool value) {
  return value ? "true" : "false";
}

template <typename T, typename Describe>
std::string optional(const std::optional<T>& value, Describe describe) {
  if (!value)
    return "nil";
  return "Optional(" + describe(*value) + ")";
}

inline std::string optionalText(const std::optional<std::string>& value) {
  return optional(value, [](const std::string& text) { return value_description::quoted(text); });
}

// An optional secret: "nil" when absent, else masked.
inline std::string optionalSecret(const std::optional<std::string>& value) {
  return value ? "Optional(" + std::string(kMaskedValue) + ")" : "nil";
}

template <typename T, typename Describe>
std::string list(const std::vector<T>& values, Describe describe) {
  std::string text = "[";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0)
      text += ", ";
    text += describe(values[i]);
  }
  return text + "]";
}

template <typename T, typename Describe>
std::string map(const std::map<std::string, T>& values, Describe describe) {
  if (values.empty())
    return "[:]";
  std::string text = "[";
  bool first = true;
  for (const auto& [key, value] : values) {
    if (!first)
      text += ", ";
    first = false;
    text += value_description::quoted(key) + ": " + describe(value);
  }
  return text + "]";
}

}  // namespace orvanta::value_description
