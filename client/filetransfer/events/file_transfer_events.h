#pragma once

#include <variant>
#include "client/framework/loop/event.h"

namespace orvanta {

// Events of the file-transfer loop that other parts of the client send.
struct FileTransferExternalEvent {
  struct EndAndCancel {};

  static constexpr EventCategory eventCategory = EventCategory::external;
  std::variant<EndAndCancel> value;
};

}  // namespace orvanta
