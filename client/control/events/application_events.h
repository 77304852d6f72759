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
  // Look for other copies of the application that keep screen recording from being allowed.
  struct DetectOtherCopiesOfAppBlockingScreenRecordingPermission {
    bool value = false;
  };

  static constexpr EventCategory eventCategory = EventCategory::external;
  std::variant<SetAppStartTime, ShowUI, HideUI, DetectOtherCopiesOfAppBlockingScreenRecordingPermission>
      value;
};

}  // namespace orvanta
