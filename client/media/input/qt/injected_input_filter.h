#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>

class QQuickItem;

namespace orvanta {

class InjectedInputFilterAttached;

// Makes a control of the client's own views answer to the local user only, so the technician cannot press it
// by remote control:
//
//   Button { InjectedInputFilter.enabled: true; onClicked: ... }
//
// Mouse presses and releases and key presses and releases from the injected devices (see
// platform/input/injected_input.h) are dropped before the control sees them; everything else (motion, the
// wheel, local clicks and keys) passes, so a keyboard user can still reach and press the control with Tab and
// Space. The filter sees the events delivered to the item it is attached to: attach it to each control, not
// to a container of controls.
// Not final: the QML type registration derives from it.
class InjectedInputFilter : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("InjectedInputFilter is an attached property.")
  QML_ATTACHED(InjectedInputFilterAttached)

 public:
  static InjectedInputFilterAttached* qmlAttachedProperties(QObject* object);

  // Whether the source device of an input event is the injected one. The device ids are read from the X server
  // once and again whenever an event comes from a device not seen before.
  static bool isInjectedDevice(qint64 systemId);
};

class InjectedInputFilterAttached final : public QObject {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)

 public:
  explicit InjectedInputFilterAttached(QObject* parent);

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);

 Q_SIGNALS:
  void enabledChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QQuickItem> item_;
  bool enabled_ = false;
};

}  // namespace orvanta
