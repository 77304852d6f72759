#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace kestrix {

// Looks enumeration cases up by raw name in one hash lookup (the attribute table has 158 names).
template <typename Enum, std::size_t N>
class RawNameTable {
 public:
  explicit RawNameTable(const std::array<std::string_view, N>& names) {
    for (std::size_t i = 0; i < N; ++i)
      cases_.emplace(names[i], static_cast<Enum>(i));
  }

  std::optional<Enum> find(std::string_view raw) const {
    auto found = cases_.find(raw);
    if (found == cases_.end())
      return std::nullopt;
    return found->second;
  }

 private:
  std::unordered_map<std::string_view, Enum> cases_;
};

}  // namespace kestrix
