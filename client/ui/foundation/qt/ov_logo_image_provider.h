#pragma once

#include <QQuickImageProvider>

namespace orvanta {

class OVTheme;

// Serves the theme's logo to `Image { source: OVTheme.logo }`. Asked from the engine's loader threads too;
// the theme hands out its logo under a lock.
class OVLogoImageProvider final : public QQuickImageProvider {
 public:
  explicit OVLogoImageProvider(const OVTheme& theme);

  QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

 private:
  const OVTheme& theme_;
};

}  // namespace orvanta
