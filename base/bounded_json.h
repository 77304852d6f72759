#pragma once

#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

namespace orvanta {

// How many arrays and objects JSON from outside the process (files on disk, answers, peer messages) may open
// inside each other. The JSON library's writer, copies and comparisons recurse once per level, so a small
// text of a few ten thousand brackets would end the process the first time such a value is saved, copied or
// sent. Nothing we read or write comes near this depth.
inline constexpr std::size_t kMaxJSONNesting = 128;

// Whether `text` opens at most `limit` arrays and objects inside each other. Counts brackets outside strings
// without allocating; says nothing about whether the text is valid JSON (for valid JSON the count is exact).
bool jsonNestingWithin(std::string_view text, std::size_t limit = kMaxJSONNesting);

// Parses JSON from outside the process without exceptions: a discarded value (`is_discarded()`) when the text
// is not exactly one JSON value or is nested deeper than `limit`.
template <typename Json = nlohmann::json>
Json parseBoundedJSON(std::string_view text, std::size_t limit = kMaxJSONNesting) {
  if (!jsonNestingWithin(text, limit))
    return Json(Json::value_t::discarded);
  return Json::parse(text, nullptr, /*allow_exceptions=*/false);
}

}  // namespace orvanta
