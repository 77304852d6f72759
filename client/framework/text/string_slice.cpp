#include "client/framework/text/string_slice.h"

namespace orvanta {

std::optional<std::string> slice(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty() || to.empty())
    return std::nullopt;
  auto start = text.find(from);
  if (start == std::string_view::npos)
    return std::nullopt;
  start += from.size();
  auto end = text.find(to, start);
  if (end == std::string_view::npos)
    return std::nullopt;
  return std::string(text.substr(start, end - start));
}

}  // namespace orvanta
