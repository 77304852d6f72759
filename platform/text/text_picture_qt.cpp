#include "platform/text/text_picture.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cstring>

namespace platform {

std::vector<uint8_t> drawCentredText(const std::string& text,
                                     int width,
                                     int height,
                                     Rgba background,
                                     Rgba foreground,
                                     int pixelSize) {
  // Fonts need the application object; without one Qt would end the process.
  if (width <= 0 || height <= 0 || QGuiApplication::instance() == nullptr)
    return {};
  QImage image(width, height, QImage::Format_RGBA8888);
  if (image.isNull())
    return {};
  image.fill(QColor(background.red, background.green, background.blue, background.alpha));
  {
    QPainter painter(&image);
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setWeight(QFont::Normal);
    font.setPixelSize(std::max(1, pixelSize));
    painter.setFont(font);
    painter.setPen(QColor(foreground.red, foreground.green, foreground.blue, foreground.alpha));
    painter.drawText(QRect(0, 0, width, height), Qt::AlignCenter | Qt::TextWordWrap,
                     QString::fromStdString(text));
  }
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::memcpy(pixels.data() + static_cast<size_t>(y) * rowBytes, image.constScanLine(y), rowBytes);
  return pixels;
}

}  // namespace platform
