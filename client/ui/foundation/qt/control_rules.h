#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QJSValue>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QVariantMap>

#include "client/ui/foundation/qt/ov_palette.h"

class QQmlEngine;
class QJSEngine;

namespace orvanta {

// The controls' rules (colours per state, sizes, geometry) as QML sees them: a QML singleton
// (`ControlRules`) over the plain C++ rules, so the QML stays a thin drawing of their results. Colour
// functions take the palette (`OVTheme.colors`) so a binding on them follows palette switches.
class ControlRules final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  enum ButtonStyle { Primary = 0, Secondary = 1, Attention = 2 };
  Q_ENUM(ButtonStyle)
  enum TabOrientation { Up = 0, Down = 1 };
  Q_ENUM(TabOrientation)

  static ControlRules* create(QQmlEngine* engine, QJSEngine* scriptEngine);
  explicit ControlRules(QObject* parent);

  // The style of a stored raw value, or -1 for none.
  Q_INVOKABLE int styleFromRaw(int raw) const;
  // { background, text, border } of the style in the state `enabled`/`hovered` give; empty for no style.
  Q_INVOKABLE QVariantMap standardButtonColors(int style,
                                               bool enabled,
                                               bool hovered,
                                               orvanta::OVPalette* palette) const;
  Q_INVOKABLE double standardButtonWidth(double offeredWidth) const;
  Q_INVOKABLE double standardButtonCornerRadius(bool highContrast) const;
  // { fill, border, mark, box, markSize }: the ordinary box (border and mark in `tint` when it is valid) or
  // the chat box (disabled roles without agents).
  Q_INVOKABLE QVariantMap checkboxLook(bool chat,
                                       bool sessionHasAgents,
                                       const QVariant& tint,
                                       orvanta::OVPalette* palette) const;
  Q_INVOKABLE bool activationToggles(bool chat, bool sessionHasAgents) const;
  // { outline, inner, chevron, bar (absent for up), outlineRadii, innerRadii ([tl, tr, bl, br]), imageName,
  //   valueKey }
  Q_INVOKABLE QVariantMap tabButtonGeometry(int orientation,
                                            double width,
                                            double height,
                                            double border) const;
  // Whether the control is a keyboard focus stop. Full keyboard access counts as on here, and the toolkit
  // puts push buttons into the keyboard loop, so a button left to the platform is a focus stop.
  Q_INVOKABLE bool focusStop(bool isButton, bool forceExplicitFocus, bool focusable) const;
  Q_INVOKABLE bool showsFocusTip(bool focused, bool hasTip, bool screenReaderOn) const;
  // Where a tip's top-left corner goes, in the coordinates of the control it describes: centred on the anchor
  // (a point in fractions of the control's size) and outside the control on the anchor's side, 4 points off,
  // above it for an anchor in its upper half and below it otherwise. A tip never hides its own control.
  Q_INVOKABLE QPointF
  tipOrigin(QPointF anchor, double width, double height, double tipWidth, double tipHeight) const;
  // The glyphs of a set of modifier bits (see ModifierGlyphs).
  Q_INVOKABLE QString modifierGlyphs(double flags) const;
  // Runs `function` on the main queue after the current event has been handled; each call runs once, in
  // call order (the space bar's action, focus taken after showing, focus cleared after a press).
  Q_INVOKABLE void post(const QJSValue& function) const;
  // The address of a bundled glyph, tinted with `tint` when it is a valid colour.
  Q_INVOKABLE QString glyphSource(const QString& name, const QColor& tint) const;
  // A palette role by name (transparent when there is none).
  Q_INVOKABLE QColor role(orvanta::OVPalette* palette, const QString& name) const;
};

}  // namespace orvanta
