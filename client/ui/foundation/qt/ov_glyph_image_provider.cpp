#include "client/ui/foundation/qt/ov_glyph_image_provider.h"

#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

namespace orvanta {
namespace {

// Glyph names are the bundled files' names; anything else is refused before touching a path.
bool isGlyphName(const QString& name) {
  static const QRegularExpression pattern(QStringLiteral("^[a-z0-9][a-z0-9.-]{0,63}$"));
  return pattern.match(name).hasMatch() && !name.contains(QLatin1String(".."));
}

}  // namespace

OVGlyphImageProvider::OVGlyphImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage OVGlyphImageProvider::render(const QString& name, const QSize& size, std::optional<QColor> tint) {
  if (!isGlyphName(name))
    return {};
  QFile file(QStringLiteral(":/orvanta/glyphs/%1.svg").arg(name));
  if (!file.open(QIODevice::ReadOnly))
    return {};
  QSvgRenderer renderer(file.readAll());
  if (!renderer.isValid())
    return {};
  const QSize pixels =
      size.isValid() && !size.isEmpty() ? size.boundedTo({1024, 1024}) : renderer.defaultSize();
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  // Stretched to the frame, as the glyphs are drawn resizable.
  renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);
  renderer.render(&painter);
  if (tint) {
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), *tint);
  }
  return image;
}

QImage OVGlyphImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
  const QStringList parts = id.split(QLatin1Char('/'));
  std::optional<QColor> tint;
  if (parts.size() == 2) {
    const QColor color = QColor::fromString(QLatin1Char('#') + parts[1]);
    if (!color.isValid() || parts[1].size() != 6)
      return {};
    tint = color;
  } else if (parts.size() != 1) {
    return {};
  }
  QImage image = render(parts[0], requestedSize, tint);
  if (size)
    *size = image.size();
  return image;
}

}  // namespace orvanta
