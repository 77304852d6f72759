#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace orvanta {

// Why an operation failed: the text its caller logs or shows as it stands, and a code for the callers that
// branch on the kind of failure (0 where the operation has only one kind).
struct Error {
  std::string message;
  int code = 0;
};

template <typename T>
class Expected;

// What an `Expected<T>` is made from as its value: anything a `T` is made of (a derived class's pointer for a
// base class's, a text for a path), but never an `Error`, which makes it a failure.
template <typename U, typename T>
concept ValueOf = std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, Error> &&
                  !std::is_same_v<std::remove_cvref_t<U>, Expected<T>>;

// The value an operation made, or the `Error` that kept it from making one. A failed value is never read:
// `value()` of an `Expected` that holds an error throws `std::bad_variant_access`.
template <typename T>
class [[nodiscard]] Expected final {
 public:
  template <ValueOf<T> U = T>
  Expected(U&& value) : state_(std::in_place_index<0>, std::forward<U>(value)) {}
  Expected(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool has_value() const { return state_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // The value, or `fallback` when the operation failed (for callers to whom the reason does not matter).
  T value_or(T fallback) && { return has_value() ? std::move(*this).value() : std::move(fallback); }

  // Valid only when the operation failed.
  const Error& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, Error> state_;
};

// An operation that makes nothing: success, or why not.
template <>
class [[nodiscard]] Expected<void> final {
 public:
  Expected() = default;
  Expected(Error error) : error_(std::move(error)) {}

  bool has_value() const { return !error_; }
  explicit operator bool() const { return has_value(); }

  // Valid only when the operation failed.
  const Error& error() const { return error_.value(); }

 private:
  std::optional<Error> error_;
};

}  // namespace orvanta
