#include "client/ui/foundation/qt/ov_palette.h"

#include <utility>

namespace orvanta {

OVPalette::OVPalette(std::shared_ptr<const OVColors> colors, QObject* parent)
    : QObject(parent), colors_(std::move(colors)) {}

QColor OVPalette::toQColor(const ColorValue& color) {
  // Whole 8-bit channels, as the palettes' colours are written, so a role reads back as its own hex text.
  return QColor(static_cast<int>(ColorValue::channelTo8Bit(color.red + 0.5 / 255.0)),
                static_cast<int>(ColorValue::channelTo8Bit(color.green + 0.5 / 255.0)),
                static_cast<int>(ColorValue::channelTo8Bit(color.blue + 0.5 / 255.0)),
                static_cast<int>(ColorValue::channelTo8Bit(color.alpha + 0.5 / 255.0)));
}

}  // namespace orvanta
