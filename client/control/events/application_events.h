#pragma once

#include <variant>
#include "client/framework/loop/event.h"
#include "client/framework/models/application_model.h"

namespace orvanta {

// Events of the application loop that other parts of the client send.
struct ApplicationExternalEvent {
  struct SetAppStartTime {
    ApplicationModel::Date time;
  };
  struct ShowUI {};
  struct HideUI {};

  static constexpr EventCategory eventCategory = EventCategory::external;
  std::variant<SetAppStartTime, ShowUI, HideUI> value;
};

}  // namespace orvanta
