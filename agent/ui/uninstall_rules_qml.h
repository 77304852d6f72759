#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantMap>

#include "agent/ui/uninstall_view_rules.h"

class QQmlEngine;
class QJSEngine;

namespace tarsel {

// The foundation's button style that draws a button look of the uninstaller: gray is the secondary push
// button, highlighted the primary one (raw values of `ControlRules.ButtonStyle`).
int standardButtonStyleFor(UninstallButtonStyle style);

// A Qt key code as one of the keys the uninstaller's dialogs react to.
DialogKey dialogKeyOf(int qtKey);

// The uninstaller's rules as QML sees them (the singleton `UninstallRules` of Orvanta.Tarsel).
class UninstallRules final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  enum Choice { None = 0, Close = 1, Uninstall = 2 };
  Q_ENUM(Choice)

  static UninstallRules* create(QQmlEngine* engine, QJSEngine* scriptEngine);
  explicit UninstallRules(QObject* parent);

  // { title, message, minWidth, minHeight, titleFontSize, titleSpaceAbove, titleSpaceBelow, buttonSpacing,
  //   defaultSpace, buttons: [{ label, style, offeredWidth, labelHeight, choice }] }
  Q_INVOKABLE QVariantMap confirmation() const;
  // What the key does in the confirmation (a `Choice`).
  Q_INVOKABLE int confirmationKey(int qtKey) const;
  Q_INVOKABLE bool alertKeyCloses(int qtKey) const;
};

}  // namespace tarsel
