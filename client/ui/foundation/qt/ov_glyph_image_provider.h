#pragma once

#include <QColor>
#include <QQuickImageProvider>
#include <QString>

#include <optional>

namespace orvanta {

// Serves the bundled glyphs (check mark, chevrons) as images, recoloured at load time:
// "image://ovglyph/<name>" draws the glyph as drawn, "image://ovglyph/<name>/<RRGGBB>" keeps only its shape
// and fills it with that colour (a template image). Safe from the engine's loader threads.
class OVGlyphImageProvider final : public QQuickImageProvider {
 public:
  static constexpr const char* kId = "ovglyph";

  OVGlyphImageProvider();
  QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

  // The glyph `name` at `size` pixels, tinted when a colour is given; null for an unknown name.
  static QImage render(const QString& name, const QSize& size, std::optional<QColor> tint);
};

}  // namespace orvanta
