#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/notifications/app_notification.h"

namespace orvanta {

// The notifications loop's model: the pending questions, oldest first (modal and non-modal together), and
// whether new questions are answered at once with their default answer instead of being shown.
struct NotificationsModel {
  static constexpr std::string_view typeName = "NotificationsModel";

  std::vector<AppNotification> notifications;
  bool bypassUserPrompt = false;

  // Appends `notification`; a list of blocked files joins the pending list of blocked files instead (new items
  // only, by file name and date to the second), and the newcomer, callback included, is dropped.
  NotificationsModel appendMergingBlockedFiles(const AppNotification& notification) const;
  // Removes the oldest notification whose description is `message`; later ones with that text stay.
  NotificationsModel removeNotifications(const std::string& message) const;
  // Removes every download confirmation and list of blocked files.
  NotificationsModel removeFileTransferNotifications() const;

  bool hasNotification(const std::string& id) const;

  // Record by record (ids, items and options included), so every change of the list is published.
  bool operator==(const NotificationsModel& other) const;

  std::string stateDescription() const;
};

// What a pending notification is merged or matched by: the file's name and its date to the second in UTC.
std::string blockedFileKey(const BlockedFileItem& item);

}  // namespace orvanta
