#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

class QQmlEngine;
class QJSEngine;

namespace orvanta {

// What the views ask of assistive technology, as a QML singleton (`OVAccessibility`): whether a screen
// reader runs (views then show no tooltips and leave keyboard focus alone) and whether full keyboard access
// is on (always, on this desktop). The program feeds `screenReaderEnabled` from the accessibility service;
// ORVANTA_SCREEN_READER=1 in the environment turns it on from the start (tests). Main thread only.
class AccessibilityState final : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(OVAccessibility)
  QML_SINGLETON
  Q_PROPERTY(bool screenReaderEnabled READ screenReaderEnabled WRITE setScreenReaderEnabled NOTIFY
                 screenReaderEnabledChanged)
  Q_PROPERTY(bool fullKeyboardAccess READ fullKeyboardAccess CONSTANT)

 public:
  static AccessibilityState& shared();
  static AccessibilityState* create(QQmlEngine* engine, QJSEngine* scriptEngine);
  explicit AccessibilityState(QObject* parent);

  bool screenReaderEnabled() const { return screenReaderEnabled_; }
  void setScreenReaderEnabled(bool on);
  bool fullKeyboardAccess() const { return true; }

 Q_SIGNALS:
  void screenReaderEnabledChanged();

 private:
  bool screenReaderEnabled_ = false;
};

}  // namespace orvanta
