#include "platform/media/qt/static_text_renderer_qt.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstring>

#include "base/log/log.h"

namespace platform {

namespace {

class QtStaticTextRenderer final : public StaticTextRenderer {
 public:
  std::shared_ptr<const std::vector<uint8_t>> render(const std::string& text,
                                                     int width,
                                                     int height) override {
    if (width <= 0 || height <= 0)
      return nullptr;
    // ARGB32 premultiplied is one 32-bit word per pixel, 0xAARRGGBB, which a little-endian machine stores as
    // blue, green, red, alpha: the layout the track takes.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull() || QGuiApplication::instance() == nullptr) {
      log(LogLevel::error, "Media Service", "Cannot render a static picture");
      return nullptr;
    }
    image.fill(QColor(0, 0, 0, 255));
    {
      QPainter painter(&image);
      QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
      font.setPixelSize(24);
      painter.setFont(font);
      painter.setPen(Qt::white);
      const QString content = QString::fromStdString(text);
      const int flags = Qt::AlignHCenter | Qt::TextWordWrap;
      QRect measured = painter.boundingRect(QRect(0, 0, width, height), flags, content);
      const int textHeight = measured.height();
      painter.drawText(QRect(0, (height - textHeight) / 2, width, textHeight), flags, content);
    }
    auto pixels = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
      const uchar* row = image.constScanLine(y);
      uint8_t* out = pixels->data() + static_cast<size_t>(y) * width * 4;
      for (int x = 0; x < width; ++x) {
        uint32_t word;
        std::memcpy(&word, row + static_cast<size_t>(x) * 4, 4);
        out[x * 4] = static_cast<uint8_t>(word);
        out[x * 4 + 1] = static_cast<uint8_t>(word >> 8);
        out[x * 4 + 2] = static_cast<uint8_t>(word >> 16);
        out[x * 4 + 3] = static_cast<uint8_t>(word >> 24);
      }
    }
    return pixels;
  }
};

}  // namespace

std::unique_ptr<StaticTextRenderer> makeQtStaticTextRenderer() {
  return std::make_unique<QtStaticTextRenderer>();
}

}  // namespace platform
