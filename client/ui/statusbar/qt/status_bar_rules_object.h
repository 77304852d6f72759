#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace orvanta {

// The home pane's, navigation entries' and brief log's rules for the QML views (`HomeRules` in QML).
class HomeRules : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;

  // {"background", "foreground"} colour role names.
  Q_INVOKABLE QVariantMap navigationItemRoles(bool selected, bool hovered) const;
  // By the session state's case name.
  Q_INVOKABLE bool showsChatPane(const QString& sessionState) const;
  Q_INVOKABLE QString backgroundRole(bool collapsed) const;
  Q_INVOKABLE QString collapsedText(const QStringList& messages) const;
  Q_INVOKABLE bool follows(double contentBottom, double visibleBottom) const;
  Q_INVOKABLE bool showsJumpButton(bool collapsed, bool autoScroll) const;
};

}  // namespace orvanta
