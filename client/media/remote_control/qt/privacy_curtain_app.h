#pragma once

#include <memory>

#include "client/framework/services/services.h"
#include "client/media/remote_control/privacy_curtain_attachment.h"

namespace orvanta {

// The application's privacy curtain on this desktop: Qt curtain windows in the default palette's colours, the
// X server's grab of the local devices, driven on the main thread. Call once on the main thread after the
// controllers are set up (the composition root does) and keep the result for the application's life.
std::shared_ptr<PrivacyCurtainAttachment> attachPrivacyCurtain(const std::shared_ptr<Services>& services);

}  // namespace orvanta
