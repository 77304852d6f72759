#include "client/ui/foundation/qt/foundation_engine.h"

#include <QQmlEngine>

#include "base/qt_helper_threads.h"
#include "client/ui/foundation/qt/ov_glyph_image_provider.h"
#include "client/ui/foundation/qt/ov_logo_image_provider.h"
#include "client/ui/foundation/qt/ov_theme.h"

namespace orvanta {

void setUpFoundationEngine(QQmlEngine& engine) {
  // The engine's loader thread ends with it, just before the program's end.
  awaitQtHelperThreadsAtExit();
  const QString id = QString::fromLatin1(OVTheme::kImageProviderId);
  if (!engine.imageProvider(id))
    engine.addImageProvider(id, new OVLogoImageProvider(OVTheme::shared()));
  const QString glyphs = QString::fromLatin1(OVGlyphImageProvider::kId);
  if (!engine.imageProvider(glyphs))
    engine.addImageProvider(glyphs, new OVGlyphImageProvider);
}

}  // namespace orvanta
