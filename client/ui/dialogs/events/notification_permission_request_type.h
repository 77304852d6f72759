#pragma once

namespace orvanta {

// The kinds of permission a technician's request asks the user for, in this order.
enum class NotificationPermissionRequestType { laserPointer, remoteControl, privacyCurtain };

}  // namespace orvanta
