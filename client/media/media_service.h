#pragma once

#include "client/framework/services/service_base.h"

namespace orvanta {

// Screen tracks and streaming through the media framework.
class MediaService : public virtual Service {};

}  // namespace orvanta
