#include "base/exception_message.h"

namespace orvanta {

std::optional<std::string> exceptionMessage(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& exception) {
    return std::string(exception.what());
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace orvanta
