#pragma once

namespace orvanta {

// A question or message shown to the user by the notifications loop.
struct AppNotification {
  // Only the kind other loops name so far; the notifications loop brings the rest.
  enum class NotificationType { information, error };
};

}  // namespace orvanta
