#pragma once

#include <optional>
#include <string>

namespace orvanta {

// A decoded wire record, or the description of why it did not decode.
template <typename T>
struct DecodeResult {
  std::optional<T> value;
  std::string error;
};

}  // namespace orvanta
