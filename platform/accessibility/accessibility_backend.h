#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/accessibility/ax_types.h"

namespace platform {

// A platform observer of one application's notifications. Backends subclass it.
class AXObserverHandle {
 public:
  virtual ~AXObserverHandle() = default;
};

// Called with the element a notification concerns, the notification's name and its info map.
using AXObserverCallback =
    std::function<void(const AXElementRef& element, const std::string& notification, const AXInfo& info)>;

// The accessibility interface of the desktop. Every call is synchronous and may wait for the owning
// application, at most for the messaging time-out in force for the element. Thread-safe.
class AccessibilityBackend {
 public:
  virtual ~AccessibilityBackend() = default;

  // Whether this process may read other applications; `prompt` asks the user to allow it when not.
  virtual bool isProcessTrusted(bool prompt) = 0;

  virtual AXElementRef systemWideElement() = 0;
  // The element of the application with this process id (never empty; calls on it fail when there is none).
  virtual AXElementRef applicationElement(int32_t pid) = 0;

  virtual AXError copyAttributeNames(const AXElementRef& element, std::vector<std::string>& names) = 0;
  virtual AXError copyAttributeValue(const AXElementRef& element,
                                     std::string_view attribute,
                                     AXValue& value) = 0;
  // Part of an array attribute: at most `maxValues` values from `index`.
  virtual AXError copyAttributeValues(const AXElementRef& element,
                                      std::string_view attribute,
                                      int64_t index,
                                      int64_t maxValues,
                                      AXArray& values) = 0;
  virtual AXError getAttributeValueCount(const AXElementRef& element,
                                         std::string_view attribute,
                                         int64_t& count) = 0;
  virtual AXError isAttributeSettable(const AXElementRef& element,
                                      std::string_view attribute,
                                      bool& settable) = 0;
  virtual AXError setAttributeValue(const AXElementRef& element,
                                    std::string_view attribute,
                                    const AXValue& value) = 0;
  // One value per name, in order: the value, an AXNull placeholder, or an AXErrorValue for that attribute.
  virtual AXError copyMultipleAttributeValues(const AXElementRef& element,
                                              const std::vector<std::string>& attributes,
                                              AXArray& values) = 0;
  virtual AXError copyParameterizedAttributeNames(const AXElementRef& element,
                                                  std::vector<std::string>& names) = 0;
  virtual AXError copyParameterizedAttributeValue(const AXElementRef& element,
                                                  std::string_view attribute,
                                                  const AXValue& parameter,
                                                  AXValue& value) = 0;
  virtual AXError copyActionNames(const AXElementRef& element, std::vector<std::string>& names) = 0;
  virtual AXError copyActionDescription(const AXElementRef& element,
                                        std::string_view action,
                                        std::string& description) = 0;
  virtual AXError performAction(const AXElementRef& element, std::string_view action) = 0;
  virtual AXError getPid(const AXElementRef& element, int32_t& pid) = 0;
  // Seconds; 0 means the backend's default. On the system-wide element it is the time-out of every element
  // that has none of its own.
  virtual AXError setMessagingTimeout(const AXElementRef& element, float seconds) = 0;
  // The deepest element at a point of the accessibility space, within `element` (the system-wide element: the
  // whole desktop). noValue when nothing is there.
  virtual AXError copyElementAtPosition(const AXElementRef& element,
                                        float x,
                                        float y,
                                        AXElementRef& found) = 0;

  // Observers of one process. Callbacks arrive on the backend's event thread while the observer is attached.
  virtual AXError createObserver(int32_t pid,
                                 AXObserverCallback callback,
                                 std::shared_ptr<AXObserverHandle>& observer) = 0;
  // notificationAlreadyRegistered / notificationNotRegistered report repeats.
  virtual AXError addNotification(AXObserverHandle& observer,
                                  const AXElementRef& element,
                                  std::string_view notification) = 0;
  virtual AXError removeNotification(AXObserverHandle& observer,
                                     const AXElementRef& element,
                                     std::string_view notification) = 0;
  // Attaching twice leaves one attachment.
  virtual void attachObserver(AXObserverHandle& observer) = 0;
  virtual void detachObserver(AXObserverHandle& observer) = 0;

  // The running applications in the desktop's order.
  virtual std::vector<RunningApplication> runningApplications() = 0;

  // Tells `callback` of every application whose window became the active one, on the backend's event thread,
  // while the returned handle lives. Backends that cannot tell return none.
  using ActivationCallback = std::function<void(const RunningApplication& application)>;
  virtual std::shared_ptr<AXObserverHandle> observeActivations(ActivationCallback callback) {
    (void)callback;
    return nullptr;
  }
};

}  // namespace platform
