#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace orvanta {

// Enumerations with a wire or storage name keep their names in a table indexed by the case's value; these two
// read that table in either direction.
template <typename Enum, std::size_t N>
constexpr std::string_view rawValueIn(const std::array<std::string_view, N>& names, Enum value) {
  return names[static_cast<std::size_t>(value)];
}

template <typename Enum, std::size_t N>
constexpr std::optional<Enum> caseFromRawValue(const std::array<std::string_view, N>& names,
                                               std::string_view raw) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == raw)
      return static_cast<Enum>(i);
  }
  return std::nullopt;
}

}  // namespace orvanta
