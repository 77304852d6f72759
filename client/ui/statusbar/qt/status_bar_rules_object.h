#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace orvanta {

// The home pane's (with its split view), navigation entries' and brief log's rules for the QML views
// (`HomeRules` in QML).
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

  // The split view: states are {collapsed, dividerPosition (-1: none), isDragging}.
  Q_INVOKABLE double dividerPosition(const QVariantMap& state, double height) const;
  Q_INVOKABLE double collapsedPosition(double height) const;
  Q_INVOKABLE QVariantMap dividerSegments(double width, bool buttonFocused) const;
  Q_INVOKABLE QVariantMap dividerDragged(const QVariantMap& state, double translation, double height) const;
  // The state plus clearDraggingLater.
  Q_INVOKABLE QVariantMap dividerDragEnded(const QVariantMap& state, double height) const;
  Q_INVOKABLE QVariantMap collapsedChanged(const QVariantMap& state, bool previous) const;
  Q_INVOKABLE QVariantMap splitViewAppeared(const QVariantMap& state, double height) const;
  Q_INVOKABLE QVariantMap mainWindowPresented(const QVariantMap& state, double height) const;
  Q_INVOKABLE QVariantMap tabPressed(const QVariantMap& state, bool collapsedBar) const;
  // The outlines of the tab button on the divider pointing up (the collapsed bar's) or down: {radius, corners,
  // innerRadius, innerCorners}, corners as the foundation's rounded-corner bits.
  Q_INVOKABLE QVariantMap tabButtonClip(bool up) const;
};

}  // namespace orvanta
