#include "client/ui/foundation/qt/control_rules.h"

#include <QJSEngine>
#include <QRectF>
#include <QTimer>
#include <QVariantList>

#include <cstdint>
#include <string>

#include "client/ui/foundation/checkbox_rules.h"
#include "client/ui/foundation/focus_options_rules.h"
#include "client/ui/foundation/modifier_glyphs.h"
#include "client/ui/foundation/qt/ov_palette.h"
#include "client/ui/foundation/standard_button_rules.h"
#include "client/ui/foundation/tab_button_geometry.h"

namespace orvanta {
namespace {

QColor roleColor(const OVPalette* palette, std::string_view name) {
  if (!palette || name.empty())
    return QColor(Qt::transparent);
  auto color = palette->colors()->role(name);
  return color ? OVPalette::toQColor(*color) : QColor(Qt::transparent);
}

QRectF toQRect(const RectF& rect) {
  return {rect.x, rect.y, rect.width, rect.height};
}

QVariantList radii(const TabButtonGeometry::Shape& shape) {
  return {shape.topLeft, shape.topRight, shape.bottomLeft, shape.bottomRight};
}

}  // namespace

ControlRules* ControlRules::create(QQmlEngine*, QJSEngine*) {
  static ControlRules* rules = new ControlRules(nullptr);
  QJSEngine::setObjectOwnership(rules, QJSEngine::CppOwnership);
  return rules;
}

ControlRules::ControlRules(QObject* parent) : QObject(parent) {}

int ControlRules::styleFromRaw(int raw) const {
  auto style = StandardButtonRules::styleFromRaw(raw);
  return style ? static_cast<int>(*style) : -1;
}

QVariantMap ControlRules::standardButtonColors(int style,
                                               bool enabled,
                                               bool hovered,
                                               OVPalette* palette) const {
  auto known = StandardButtonRules::styleFromRaw(style);
  if (!known)
    return {};
  const auto roles = StandardButtonRules::roles(*known, StandardButtonRules::state(enabled, hovered));
  return {{QStringLiteral("background"), roleColor(palette, roles.background)},
          {QStringLiteral("text"), roleColor(palette, roles.text)},
          {QStringLiteral("border"), roleColor(palette, roles.border)}};
}

double ControlRules::standardButtonWidth(double offeredWidth) const {
  return StandardButtonRules::size(offeredWidth).width;
}

double ControlRules::standardButtonCornerRadius(bool highContrast) const {
  return StandardButtonRules::cornerRadius(highContrast);
}

QVariantMap ControlRules::checkboxLook(bool chat,
                                       bool sessionHasAgents,
                                       const QVariant& tintValue,
                                       OVPalette* palette) const {
  // Unset (undefined), or neither a colour nor a colour text: no tint.
  QColor tint;
  if (tintValue.metaType() == QMetaType::fromType<QColor>())
    tint = tintValue.value<QColor>();
  else if (tintValue.metaType() == QMetaType::fromType<QString>())
    tint = QColor::fromString(tintValue.toString());
  const bool tinted = !chat && tint.isValid();
  const auto roles =
      chat ? CheckboxRules::chatCheckboxRoles(sessionHasAgents) : CheckboxRules::checkboxRoles(tinted);
  const auto metrics = chat ? CheckboxRules::chatCheckboxMetrics() : CheckboxRules::checkboxMetrics();
  return {{QStringLiteral("fill"), roleColor(palette, roles.fill)},
          {QStringLiteral("border"), tinted ? tint : roleColor(palette, roles.border)},
          {QStringLiteral("mark"), tinted ? tint : roleColor(palette, roles.mark)},
          {QStringLiteral("box"), metrics.box},
          {QStringLiteral("markSize"), metrics.mark},
          {QStringLiteral("borderWidth"), metrics.borderWidth}};
}

bool ControlRules::activationToggles(bool chat, bool sessionHasAgents) const {
  return CheckboxRules::activationToggles(chat, sessionHasAgents);
}

QVariantMap ControlRules::tabButtonGeometry(int orientation,
                                            double width,
                                            double height,
                                            double border) const {
  const TabButtonGeometry geometry(
      orientation == Down ? TabButtonOrientation::kDown : TabButtonOrientation::kUp, {width, height}, border);
  QVariantMap result{
      {QStringLiteral("outline"), toQRect(geometry.outline().rect)},
      {QStringLiteral("outlineRadii"), radii(geometry.outline())},
      {QStringLiteral("inner"), toQRect(geometry.innerFill().rect)},
      {QStringLiteral("innerRadii"), radii(geometry.innerFill())},
      {QStringLiteral("chevron"), toQRect(geometry.chevron())},
      {QStringLiteral("imageName"),
       QString::fromLatin1(geometry.imageName().data(), geometry.imageName().size())},
      {QStringLiteral("valueKey"),
       QString::fromLatin1(geometry.accessibleValueKey().data(), geometry.accessibleValueKey().size())},
  };
  if (auto bar = geometry.bar())
    result.insert(QStringLiteral("bar"), toQRect(*bar));
  return result;
}

bool ControlRules::focusStop(bool isButton, bool forceExplicitFocus, bool focusable) const {
  auto explicitValue = FocusOptionsRules::explicitFocusability({isButton, false, forceExplicitFocus},
                                                               /*fullKeyboardAccess=*/true, focusable);
  return explicitValue.value_or(true);
}

bool ControlRules::showsFocusTip(bool focused, bool hasTip, bool screenReaderOn) const {
  return FocusOptionsRules::showsFocusTip(focused, hasTip, screenReaderOn);
}

QPointF ControlRules::tipOrigin(QPointF anchor,
                                double width,
                                double height,
                                double tipWidth,
                                double tipHeight) const {
  constexpr double kGap = 4;
  const double x = width * anchor.x() - tipWidth / 2;
  return {x, anchor.y() < 0.5 ? -tipHeight - kGap : height + kGap};
}

QString ControlRules::modifierGlyphs(double flags) const {
  // Beyond 64 bits (or not a number) there are no flags to read.
  if (!(flags >= 0) || flags >= 18446744073709551616.0)
    return {};
  return QString::fromStdString(ModifierGlyphs::description(static_cast<std::uint64_t>(flags)));
}

void ControlRules::post(const QJSValue& function) const {
  if (!function.isCallable())
    return;
  QTimer::singleShot(0, this, [function]() mutable { function.call(); });
}

QString ControlRules::glyphSource(const QString& name, const QColor& tint) const {
  QString source = QStringLiteral("image://ovglyph/") + name;
  if (tint.isValid())
    source += QLatin1Char('/') + tint.name(QColor::HexRgb).mid(1).toUpper();
  return source;
}

QColor ControlRules::role(OVPalette* palette, const QString& name) const {
  return roleColor(palette, name.toStdString());
}

}  // namespace orvanta
