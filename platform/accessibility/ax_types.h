#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "base/geometry.h"

namespace platform {

// Result codes of accessibility calls. The values are the ones the recorder's records and logs have always
// used.
enum class AXError : int32_t {
  success = 0,
  failure = -25200,
  illegalArgument = -25201,
  invalidUIElement = -25202,
  invalidUIElementObserver = -25203,
  cannotComplete = -25204,
  attributeUnsupported = -25205,
  actionUnsupported = -25206,
  notificationUnsupported = -25207,
  notImplemented = -25208,
  notificationAlreadyRegistered = -25209,
  notificationNotRegistered = -25210,
  apiDisabled = -25211,
  noValue = -25212,
  parameterizedAttributeUnsupported = -25213,
  notEnoughPrecision = -25214,
};

// Geometry in the accessibility space: points, origin at the top-left corner of the primary display, y down.
using AXPoint = orvanta::PointF;
using AXSize = orvanta::SizeF;
using AXRect = orvanta::RectF;

struct AXRange {
  int64_t location = 0;
  int64_t length = 0;
  bool operator==(const AXRange&) const = default;
};

// An address value (a link's or a document's), as distinct from plain text.
struct AXURL {
  std::string address;
  bool operator==(const AXURL&) const = default;
};

// A per-attribute failure inside a multiple-attribute answer.
struct AXErrorValue {
  AXError code = AXError::success;
  bool operator==(const AXErrorValue&) const = default;
};

// The placeholder of a multiple-attribute answer for an attribute that has nothing to say.
struct AXNull {
  bool operator==(const AXNull&) const = default;
};

// One user-interface element of some application. Backends subclass it; wrappers never look inside.
class AXElement {
 public:
  virtual ~AXElement() = default;
  virtual bool equals(const AXElement& other) const = 0;
  // The backend's own text form, for diagnostics.
  virtual std::string debugDescription() const = 0;
};

using AXElementRef = std::shared_ptr<const AXElement>;

struct AXValue;
using AXArray = std::vector<AXValue>;

// Any value an attribute can hold.
struct AXValue {
  using Variant = std::variant<AXNull,
                               bool,
                               int64_t,
                               double,
                               std::string,
                               AXURL,
                               AXElementRef,
                               AXPoint,
                               AXSize,
                               AXRect,
                               AXRange,
                               AXErrorValue,
                               AXArray>;
  Variant value;

  AXValue() = default;
  template <typename T>
  requires(!std::is_same_v<std::decay_t<T>, AXValue> && std::is_constructible_v<Variant, T>) AXValue(T v)
      : value(std::move(v)) {}
  AXValue(const char* text) : value(std::string(text)) {}
  AXValue(int v) : value(static_cast<int64_t>(v)) {}

  template <typename T>
  const T* get() const {
    return std::get_if<T>(&value);
  }
  template <typename T>
  bool is() const {
    return std::holds_alternative<T>(value);
  }
};

using AXInfo = std::map<std::string, AXValue>;

// How an application may appear in the interface.
enum class ActivationPolicy {
  regular = 0,
  accessory = 1,
  prohibited = 2,
};

// One running application as the desktop lists it.
struct RunningApplication {
  int32_t pid = 0;
  std::optional<std::string> bundleIdentifier;  // the desktop identifier of the application, when it has one
  std::string localizedName;
  ActivationPolicy activationPolicy = ActivationPolicy::regular;
  bool terminated = false;
};

}  // namespace platform
