#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvanta {

// The desktop's notification centre as this program uses it: add a notice now, list the notices it added
// that are still shown, take them away. Any thread.
class UserNotificationCenter {
 public:
  virtual ~UserNotificationCenter() = default;
  // Shows a notice with the desktop's default sound; returns before it is shown.
  virtual void add(const std::string& title, const std::string& body) = 0;
  // Calls `completion` with the ids of this program's notices still shown, oldest first.
  virtual void deliveredNotifications(std::function<void(std::vector<std::uint32_t> ids)> completion) = 0;
  virtual void removeDeliveredNotifications(const std::vector<std::uint32_t>& ids) = 0;
};

}  // namespace orvanta
