#pragma once

#include <optional>
#include <utility>

#include "recorder/accessibility/ax_error.h"

namespace kestrix {

// The outcome of one accessibility read: a value, no value (the codes that only mean "nothing there"), or a
// failure code. The wrappers report failures this way instead of throwing.
template <typename T>
class AXResult {
 public:
  AXResult() = default;
  AXResult(T value) : value_(std::move(value)) {}
  static AXResult none() { return AXResult(); }
  static AXResult failure(AXError error) {
    AXResult result;
    result.error_ = error;
    return result;
  }

  bool failed() const { return error_ != AXError::success; }
  AXError error() const { return error_; }
  bool hasValue() const { return value_.has_value(); }
  const std::optional<T>& value() const { return value_; }
  const T& operator*() const { return *value_; }
  const T* operator->() const { return &*value_; }
  // The value, or `fallback` when there is none or the read failed.
  T valueOr(T fallback) const { return value_ ? *value_ : std::move(fallback); }

 private:
  AXError error_ = AXError::success;
  std::optional<T> value_;
};

// The outcome of an accessibility call that returns nothing.
using AXStatus = AXError;

}  // namespace kestrix
