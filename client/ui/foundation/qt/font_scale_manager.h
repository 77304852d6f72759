#pragma once

#include <QtQml/qqmlregistration.h>
#include <QFont>
#include <QObject>

#include "client/ui/foundation/font_scale.h"

class QQmlEngine;
class QJSEngine;

namespace orvanta {

// The zoom factor of the session views' text, as a QML singleton (`FontScaleManager`): views take their fonts
// from `font(style)` and follow `fontScale`; the session window's shortcuts call zoomIn, zoomOut and
// resetZoom. Main thread only. The factor is not stored: every launch starts at 0.8.
class FontScaleManager final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(double fontScale READ fontScale NOTIFY fontScaleChanged)
  Q_PROPERTY(double minScale READ minScale CONSTANT)
  Q_PROPERTY(double maxScale READ maxScale CONSTANT)
  Q_PROPERTY(double scaleStep READ scaleStep CONSTANT)

 public:
  enum class Style {
    LargeTitle,
    Title,
    Title2,
    Title3,
    Headline,
    Subheadline,
    Body,
    Callout,
    Footnote,
    Caption,
    Caption2,
  };
  Q_ENUM(Style)

  static FontScaleManager& shared();
  static FontScaleManager* create(QQmlEngine* engine, QJSEngine* scriptEngine);

  // No default argument: QML must make its singleton through `create`, never by constructing one.
  explicit FontScaleManager(QObject* parent);

  double fontScale() const { return fontScale_; }
  double minScale() const { return FontScale::kMinScale; }
  double maxScale() const { return FontScale::kMaxScale; }
  double scaleStep() const { return FontScale::kScaleStep; }

  // Each assigns the factor and notifies, also when it stays the same.
  Q_INVOKABLE void zoomIn();
  Q_INVOKABLE void zoomOut();
  Q_INVOKABLE void resetZoom();

  // The unscaled system font of a text style.
  Q_INVOKABLE QFont standardFont(Style style) const;
  // That font at the current factor (sizes not rounded).
  Q_INVOKABLE QFont font(Style style) const;
  // The scaled font of the text style whose standard font `font` is, or `font` unchanged.
  Q_INVOKABLE QFont scaledFont(const QFont& font) const;

 Q_SIGNALS:
  void fontScaleChanged();

 private:
  void setFontScale(double scale);
  static QFont toQFont(const FontSpec& requested);

  double fontScale_ = FontScale::kInitialScale;
};

}  // namespace orvanta
