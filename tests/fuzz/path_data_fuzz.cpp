// Feeds arbitrary bytes as whiteboard path text: reading must never crash or stall, every coordinate read is
// finite, and every element stays within what the text can name (at most one element per token, plus the
// moves and lines an M group makes).
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "client/collaboration/path_data.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using orvanta::fuzz::check;
  const auto text = orvanta::fuzz::text(data, size);
  const auto tokens = orvanta::tokenizePathData(text);
  std::size_t characters = 0;
  for (const auto token : tokens) {
    check(!token.empty(), "empty token");
    characters += token.size();
  }
  check(characters <= text.size(), "tokens longer than the text");
  auto path = orvanta::parsePathData(text);
  check(path.has_value() == !tokens.empty(), "a path exactly when there are tokens");
  if (!path)
    return 0;
  check(path->elements.size() <= tokens.size(), "more elements than tokens");
  for (const auto& element : path->elements)
    for (const auto& point : element.points)
      check(std::isfinite(point.x) && std::isfinite(point.y), "a coordinate that is not finite");
  auto placed = orvanta::translatedIntoDisplay(*path, orvanta::PathRect{1440, 0, 1920, 1080});
  check(placed.elements.size() == path->elements.size(), "placement changed the element count");
  return 0;
}
