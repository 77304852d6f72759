#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>

#include <memory>

#include "client/ui/foundation/ov_color_roles.h"
#include "client/ui/foundation/ov_colors.h"

namespace orvanta {

// One palette as QML sees it: a constant colour property per role (`OVTheme.colors.window`), read straight
// from the palette it wraps, so bindings need no look-up by name. A palette never changes; the theme swaps
// whole palette objects, which re-evaluates every binding on `OVTheme.colors`.
#define OV_PALETTE_PROPERTY(name)            \
  Q_PROPERTY(QColor name READ name CONSTANT) \
 public:                                     \
  QColor name() const {                      \
    return toQColor(colors_->name);          \
  }                                          \
                                             \
 private:

class OVPalette final : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(OVColors)
  QML_UNCREATABLE("Palettes come from OVTheme.colors.")
  Q_PROPERTY(bool highContrast READ highContrast CONSTANT)
  OV_COLOR_ROLES(OV_PALETTE_PROPERTY)

 public:
  explicit OVPalette(std::shared_ptr<const OVColors> colors, QObject* parent = nullptr);

  bool highContrast() const { return colors_->highContrast; }
  const std::shared_ptr<const OVColors>& colors() const { return colors_; }

  static QColor toQColor(const ColorValue& color);

 private:
  std::shared_ptr<const OVColors> colors_;
};

#undef OV_PALETTE_PROPERTY

}  // namespace orvanta
