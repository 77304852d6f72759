#include "recorder/accessibility/observer.h"

#include "recorder/accessibility/application.h"
#include "recorder/diagnostics/system_log.h"

namespace kestrix {

Observer::Observer(std::shared_ptr<platform::AccessibilityBackend> backend, int32_t pid)
    : backend_(std::move(backend)), pid_(pid) {}

Observer::~Observer() {
  if (axObserver_)
    backend_->detachObserver(*axObserver_);
}

AXResult<std::shared_ptr<Observer>> Observer::create(std::shared_ptr<platform::AccessibilityBackend> backend,
                                                     int32_t processID,
                                                     Callback callback) {
  std::shared_ptr<Observer> observer(new Observer(std::move(backend), processID));
  observer->callback_ = std::move(callback);
  if (auto error = observer->attachPlatformObserver(); error != AXError::success)
    return AXResult<std::shared_ptr<Observer>>::failure(error);
  return observer;
}

AXResult<std::shared_ptr<Observer>> Observer::create(std::shared_ptr<platform::AccessibilityBackend> backend,
                                                     int32_t processID,
                                                     CallbackWithInfo callback) {
  std::shared_ptr<Observer> observer(new Observer(std::move(backend), processID));
  observer->callbackWithInfo_ = std::move(callback);
  if (auto error = observer->attachPlatformObserver(); error != AXError::success)
    return AXResult<std::shared_ptr<Observer>>::failure(error);
  return observer;
}

AXStatus Observer::attachPlatformObserver() {
  // The platform holds the observer weakly: a callback that races the observer's end finds nothing to call.
  std::weak_ptr<Observer> weak = weak_from_this();
  auto error = backend_->createObserver(
      pid_,
      [weak](const platform::AXElementRef& element, const std::string& name, const platform::AXInfo& info) {
        if (auto observer = weak.lock())
          observer->deliver(element, name, info);
      },
      axObserver_);
  if (error != AXError::success) {
    axObserver_.reset();
    return error;
  }
  backend_->attachObserver(*axObserver_);
  return AXError::success;
}

void Observer::deliver(const platform::AXElementRef& element,
                       const std::string& name,
                       const platform::AXInfo& info) {
  auto wrapped = std::make_shared<UIElement>(backend_, element);
  auto notification = axNotificationFromRaw(name);
  if (!notification) {
    SystemLog::write("Unknown AX notification " + name + " received");
    return;
  }
  if (callback_)
    callback_(*this, wrapped, *notification);
  else if (callbackWithInfo_)
    callbackWithInfo_(*this, wrapped, *notification, info);
}

void Observer::start() {
  if (axObserver_)
    backend_->attachObserver(*axObserver_);
}

void Observer::stop() {
  if (axObserver_)
    backend_->detachObserver(*axObserver_);
}

AXStatus Observer::addNotification(AXNotification notification, const UIElement& element) {
  if (!axObserver_)
    return AXError::invalidUIElementObserver;
  auto error = backend_->addNotification(*axObserver_, element.element(), rawValue(notification));
  return error == AXError::notificationAlreadyRegistered ? AXError::success : error;
}

AXStatus Observer::removeNotification(AXNotification notification, const UIElement& element) {
  if (!axObserver_)
    return AXError::invalidUIElementObserver;
  auto error = backend_->removeNotification(*axObserver_, element.element(), rawValue(notification));
  return error == AXError::notificationNotRegistered ? AXError::success : error;
}

std::shared_ptr<Application> Observer::application() {
  std::lock_guard<std::mutex> guard(lock_);
  if (!application_)
    application_ = std::make_shared<Application>(backend_, backend_->applicationElement(pid_));
  return application_;
}

}  // namespace kestrix
