#pragma once

#include <memory>

#include "platform/media/static_text_renderer.h"

namespace platform {

// Renders with an offscreen Qt painter; needs a QGuiApplication (for fonts) and may be called from any thread.
std::unique_ptr<StaticTextRenderer> makeQtStaticTextRenderer();

}  // namespace platform
