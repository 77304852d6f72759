#pragma once

#include <exception>
#include <optional>
#include <string>

namespace orvanta {

// What `error` says of itself: its what() when it is a std::exception, nothing when it is of another type.
std::optional<std::string> exceptionMessage(const std::exception_ptr& error);

}  // namespace orvanta
