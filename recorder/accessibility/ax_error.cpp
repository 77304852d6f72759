#include "recorder/accessibility/ax_error.h"

namespace kestrix {

std::string_view axErrorName(AXError error) {
  switch (static_cast<int32_t>(error)) {
    case 0:
      return "Success";
    case -25200:
      return "Failure";
    case -25201:
      return "IllegalArgument";
    case -25202:
      return "InvalidUIElement";
    case -25203:
      return "InvalidUIElementObserver";
    case -25204:
      return "CannotComplete";
    case -25205:
      return "AttributeUnsupported";
    case -25206:
      return "ActionUnsupported";
    case -25207:
      return "NotificationUnsupported";
    case -25208:
      return "NotImplemented";
    case -25209:
      return "NotificationAlreadyRegistered";
    case -25210:
      return "NotificationNotRegistered";
    case -25211:
      return "APIDisabled";
    case -25212:
      return "NoValue";
    case -25213:
      return "ParameterizedAttributeUnsupported";
    case -25214:
      return "NotEnoughPrecision";
    default:
      return "<Unknown>";
  }
}

std::string axErrorText(AXError error) {
  return "AXError." + std::string(axErrorName(error));
}

}  // namespace kestrix
