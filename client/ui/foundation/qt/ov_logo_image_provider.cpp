#include "client/ui/foundation/qt/ov_logo_image_provider.h"

#include "client/ui/foundation/qt/ov_theme.h"

namespace orvanta {

OVLogoImageProvider::OVLogoImageProvider(const OVTheme& theme)
    : QQuickImageProvider(QQmlImageProviderBase::Image), theme_(theme) {}

QImage OVLogoImageProvider::requestImage(const QString&, QSize* size, const QSize& requestedSize) {
  QImage image = theme_.logo();
  if (!image.isNull() && requestedSize.isValid())
    image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  if (size)
    *size = image.size();
  return image;
}

}  // namespace orvanta
