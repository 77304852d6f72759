#pragma once

#include <any>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>
#include <variant>
#include <vector>

#include "client/control/events/application_events.h"
#include "client/control/events/client_events.h"
#include "client/control/events/session_events.h"
#include "client/framework/loop/loop_description.h"
#include "client/framework/services/event_dispatch_service.h"
#include "client/notifications/notifications_events.h"

// For the tests of this folder: an event dispatch that records what is sent to the other loops, each event
// as "<Kind>.<Case>" (with the payload that matters in brackets), and keeps the callbacks of the questions
// asked so the test can answer them.
namespace orvanta::test {

class RecordingEventDispatch final : public EventDispatchService {
 public:
  std::vector<std::string> sent() const {
    std::lock_guard lock(mutex_);
    return sent_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    sent_.clear();
  }
  // The last question about other copies of the application.
  std::optional<NotificationsExternalEvent::RemoveExistingCopiesOfAppConfirmation> removalQuestion() const {
    std::lock_guard lock(mutex_);
    return removalQuestion_;
  }

  void sendUserEvent(std::type_index type, std::any event) override { record(type, event); }
  void sendUserEventAsync(std::type_index type, std::any event, Completion) override { record(type, event); }
  void sendExternalEvent(std::type_index type, std::any event) override { record(type, event); }
  void sendExternalEventAsync(std::type_index type, std::any event, Completion) override {
    record(type, event);
  }

 private:
  void record(std::type_index type, const std::any& event) {
    std::string text = "unknown";
    if (type == typeid(ClientUserEvent)) {
      text = caseName(std::any_cast<const ClientUserEvent&>(event));
    } else if (type == typeid(ClientExternalEvent)) {
      text = caseName(std::any_cast<const ClientExternalEvent&>(event));
    } else if (type == typeid(ApplicationExternalEvent)) {
      text = caseName(std::any_cast<const ApplicationExternalEvent&>(event));
    } else if (type == typeid(SessionExternalEvent)) {
      const auto& session = std::any_cast<const SessionExternalEvent&>(event);
      text = caseName(session);
      if (const auto* mode = std::get_if<SessionExternalEvent::SetMainWindowViewMode>(&session.value))
        text +=
            mode->windowViewMode == SessionWindowViewMode::defaultViewMode ? "(default)" : "(fileTransfer)";
      if (const auto* start = std::get_if<SessionExternalEvent::StartSession>(&session.value))
        text += "(" + start->code + (start->optOutRecording ? ", optOut" : "") + ")";
    } else if (type == typeid(NotificationsExternalEvent)) {
      const auto& notification = std::any_cast<const NotificationsExternalEvent&>(event);
      text = caseName(notification);
      if (const auto* bypass =
              std::get_if<NotificationsExternalEvent::BypassUserPrompting>(&notification.value))
        text += bypass->bypass ? "(true)" : "(false)";
      if (const auto* confirm = std::get_if<NotificationsExternalEvent::Confirm>(&notification.value)) {
        text += confirm->notificationType == NotificationsExternalEvent::NotificationType::error ? "(error: "
                                                                                                 : "(other: ";
        text += confirm->message + ")";
      }
      if (const auto* question =
              std::get_if<NotificationsExternalEvent::RemoveExistingCopiesOfAppConfirmation>(
                  &notification.value)) {
        std::lock_guard lock(mutex_);
        removalQuestion_ = *question;
      }
    }
    std::lock_guard lock(mutex_);
    sent_.push_back(std::move(text));
  }

  template <typename T>
  static std::string caseName(const T& event) {
    return std::visit([](const auto& item) { return loop_description_detail::shortTypeName(typeid(item)); },
                      event.value);
  }

  mutable std::mutex mutex_;
  std::vector<std::string> sent_;
  std::optional<NotificationsExternalEvent::RemoveExistingCopiesOfAppConfirmation> removalQuestion_;
};

}  // namespace orvanta::test
