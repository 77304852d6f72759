#include "client/ui/foundation/qt/font_scale_manager.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJSEngine>

namespace orvanta {

static_assert(static_cast<int>(FontScaleManager::Style::Headline) == static_cast<int>(TextStyle::headline) &&
              static_cast<int>(FontScaleManager::Style::Caption2) == static_cast<int>(TextStyle::caption2));

FontScaleManager& FontScaleManager::shared() {
  static FontScaleManager* instance = [] {
    auto* manager = new FontScaleManager(nullptr);
    if (auto* application = QCoreApplication::instance())
      manager->moveToThread(application->thread());
    return manager;
  }();
  return *instance;
}

FontScaleManager* FontScaleManager::create(QQmlEngine*, QJSEngine*) {
  FontScaleManager* manager = &shared();
  QJSEngine::setObjectOwnership(manager, QJSEngine::CppOwnership);
  return manager;
}

FontScaleManager::FontScaleManager(QObject* parent) : QObject(parent) {}

void FontScaleManager::setFontScale(double scale) {
  fontScale_ = scale;
  Q_EMIT fontScaleChanged();
}

void FontScaleManager::zoomIn() {
  setFontScale(FontScale::zoomedIn(fontScale_));
}

void FontScaleManager::zoomOut() {
  setFontScale(FontScale::zoomedOut(fontScale_));
}

void FontScaleManager::resetZoom() {
  setFontScale(FontScale::kInitialScale);
}

QFont FontScaleManager::toQFont(const FontSpec& requested) {
  QFont font = QGuiApplication::font();
  font.setPointSizeF(requested.pointSize);
  font.setWeight(requested.weight == FontWeight::semibold ? QFont::DemiBold : QFont::Normal);
  return font;
}

QFont FontScaleManager::standardFont(Style style) const {
  return toQFont(FontScale::standardFont(static_cast<TextStyle>(style)));
}

QFont FontScaleManager::font(Style style) const {
  return toQFont(FontScale::scaledFont(static_cast<TextStyle>(style), fontScale_));
}

QFont FontScaleManager::scaledFont(const QFont& font) const {
  // Only the system family in one of the two weights can be a text style's font.
  if (font.family() != QGuiApplication::font().family() || font.pointSizeF() <= 0)
    return font;
  FontWeight weight;
  if (font.weight() == QFont::Normal)
    weight = FontWeight::regular;
  else if (font.weight() == QFont::DemiBold)
    weight = FontWeight::semibold;
  else
    return font;
  auto style = FontScale::styleOf(FontSpec{font.pointSizeF(), weight});
  if (!style)
    return font;
  return this->font(static_cast<Style>(*style));
}

}  // namespace orvanta
