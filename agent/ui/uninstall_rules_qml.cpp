#include "agent/ui/uninstall_rules_qml.h"

#include <QQmlEngine>
#include <QString>
#include <QVariantList>

#include "client/ui/foundation/qt/control_rules.h"

namespace tarsel {

int standardButtonStyleFor(UninstallButtonStyle style) {
  return style == UninstallButtonStyle::highlighted ? orvanta::ControlRules::Primary
                                                    : orvanta::ControlRules::Secondary;
}

DialogKey dialogKeyOf(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Escape:
      return DialogKey::escape;
    case Qt::Key_Return:
      return DialogKey::returnKey;
    case Qt::Key_Enter:
      return DialogKey::enter;
    case Qt::Key_Space:
      return DialogKey::space;
    default:
      return DialogKey::other;
  }
}

UninstallRules* UninstallRules::create(QQmlEngine* engine, QJSEngine*) {
  return new UninstallRules(engine);
}

UninstallRules::UninstallRules(QObject* parent) : QObject(parent) {}

QVariantMap UninstallRules::confirmation() const {
  const auto layout = uninstallConfirmationLayout();
  QVariantList buttons;
  for (const auto& button : layout.buttons) {
    buttons.push_back(QVariantMap{
        {QStringLiteral("label"), QString::fromUtf8(button.label.data(), qsizetype(button.label.size()))},
        {QStringLiteral("style"), standardButtonStyleFor(button.style)},
        {QStringLiteral("offeredWidth"), button.labelWidth + 2 * layout.defaultSpace},
        {QStringLiteral("labelHeight"), button.labelHeight},
        {QStringLiteral("choice"), button.choice == UninstallChoice::uninstall ? Uninstall : Close}});
  }
  return {
      {QStringLiteral("title"), QString::fromUtf8(layout.title.data(), qsizetype(layout.title.size()))},
      {QStringLiteral("message"), QString::fromUtf8(layout.message.data(), qsizetype(layout.message.size()))},
      {QStringLiteral("minWidth"), layout.minWidth},
      {QStringLiteral("minHeight"), layout.minHeight},
      {QStringLiteral("titleFontSize"), layout.titleFontSize},
      {QStringLiteral("titleSpaceAbove"), layout.titleSpaceAbove},
      {QStringLiteral("titleSpaceBelow"), layout.titleSpaceBelow},
      {QStringLiteral("buttonSpacing"), layout.buttonSpacing},
      {QStringLiteral("defaultSpace"), layout.defaultSpace},
      {QStringLiteral("buttons"), buttons}};
}

int UninstallRules::confirmationKey(int qtKey) const {
  const auto choice = confirmationKeyChoice(dialogKeyOf(qtKey));
  if (!choice)
    return None;
  return *choice == UninstallChoice::uninstall ? Uninstall : Close;
}

bool UninstallRules::alertKeyCloses(int qtKey) const {
  return tarsel::alertKeyCloses(dialogKeyOf(qtKey));
}

}  // namespace tarsel
