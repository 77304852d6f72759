#include "client/media/input/qt/injected_input_filter.h"

#include <QInputDevice>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QQuickItem>

#include <mutex>
#include <set>

#include "client/media/input/injected_input_log.h"
#include "platform/input/injected_input.h"

namespace orvanta {

namespace {

std::mutex devicesLock;
platform::InjectedDeviceIds injectedIds;
std::set<qint64> knownLocal;
bool queried = false;

// The X button of a Qt button; 0 for the others.
int xButton(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return 1;
    case Qt::MiddleButton:
      return 2;
    case Qt::RightButton:
      return 3;
    default:
      return 0;
  }
}

InjectedInputLog& inputLog() {
  static InjectedInputLog* log = new InjectedInputLog(platform::makeX11InputMonitor());
  return *log;
}

// Qt's X11 plug-in names the master pointer as the device of button events, so the slave they came from is
// found by the server time the input monitor saw for the injected button events; the device is checked first in
// case the plug-in does report the slave.
bool isInjected(const QMouseEvent& event) {
  const QPointingDevice* device = event.pointingDevice();
  if (device != nullptr && InjectedInputFilter::isInjectedDevice(device->systemId()))
    return true;
  int button = xButton(event.button());
  if (button == 0)
    return false;
  return inputLog().wasInjected(event.timestamp(), button, event.type() != QEvent::MouseButtonRelease);
}

// Key events carry no device at all: the injected ones are found by server time and keycode (Qt's native scan
// code on X11 is the keycode). A shortcut check is offered the key press it comes from.
bool isInjected(const QKeyEvent& event) {
  const auto keycode = event.nativeScanCode();
  if (keycode == 0)
    return false;
  return inputLog().wasInjectedKey(event.timestamp(), keycode, event.type() != QEvent::KeyRelease);
}

}  // namespace

InjectedInputFilterAttached* InjectedInputFilter::qmlAttachedProperties(QObject* object) {
  return new InjectedInputFilterAttached(object);
}

bool InjectedInputFilter::isInjectedDevice(qint64 systemId) {
  std::lock_guard<std::mutex> guard(devicesLock);
  if (!queried || (!injectedIds.contains(static_cast<int>(systemId)) && knownLocal.count(systemId) == 0)) {
    // Devices come and go; a device not seen before may be a new XTEST pair after the server reset its ids.
    injectedIds = platform::queryInjectedDeviceIds();
    queried = true;
    if (!injectedIds.contains(static_cast<int>(systemId)))
      knownLocal.insert(systemId);
  }
  return injectedIds.contains(static_cast<int>(systemId));
}

InjectedInputFilterAttached::InjectedInputFilterAttached(QObject* parent)
    : QObject(parent), item_(qobject_cast<QQuickItem*>(parent)) {}

void InjectedInputFilterAttached::setEnabled(bool enabled) {
  if (enabled == enabled_)
    return;
  enabled_ = enabled;
  if (item_) {
    if (enabled) {
      inputLog();  // watching starts before the first click or key arrives
      item_->installEventFilter(this);
    } else {
      item_->removeEventFilter(this);
    }
  }
  Q_EMIT enabledChanged();
}

bool InjectedInputFilterAttached::eventFilter(QObject* watched, QEvent* event) {
  if (!enabled_ || watched != item_)
    return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (isInjected(*mouse)) {
        event->ignore();
        return true;
      }
      return false;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (isInjected(*key)) {
        // Handled here, never passed to the control nor to its parents.
        event->accept();
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

}  // namespace orvanta
