#include "client/ui/foundation/qt/product_icon.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace orvanta {

QIcon productIcon(bool badge) {
  QIcon icon;
  QFile file(QStringLiteral(":/orvanta/AppLogo.svg"));
  if (!file.open(QIODevice::ReadOnly))
    return icon;
  QSvgRenderer renderer(file.readAll());
  if (!renderer.isValid())
    return icon;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    if (badge) {
      const qreal diameter = size * 0.45;
      painter.setPen(QPen(Qt::white, qMax(1.0, size / 32.0)));
      painter.setBrush(QColor(0xe0, 0x3a, 0x3a));
      painter.drawEllipse(QRectF(size - diameter - 0.5, size - diameter - 0.5, diameter, diameter));
    }
    painter.end();
    icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

}  // namespace orvanta
