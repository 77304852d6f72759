#include "client/ui/foundation/qt/qt_accessibility_announcer.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QCoreApplication>
#include <QPointer>

namespace orvanta {
namespace {

// The hidden object: its accessible name is the last announcement.
class AlertObject final : public QObject {
 public:
  QString text;
};

class AlertAccessible final : public QAccessibleObject {
 public:
  explicit AlertAccessible(AlertObject* object) : QAccessibleObject(object) {}
  QAccessibleInterface* parent() const override { return nullptr; }
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text kind) const override {
    return kind == QAccessible::Name ? static_cast<AlertObject*>(object())->text : QString();
  }
  QAccessible::Role role() const override { return QAccessible::AlertMessage; }
  QAccessible::State state() const override {
    QAccessible::State state;
    state.invisible = true;
    return state;
  }
};

QAccessibleInterface* alertFactory(const QString&, QObject* object) {
  if (auto* alert = dynamic_cast<AlertObject*>(object))
    return new AlertAccessible(alert);
  return nullptr;
}

}  // namespace

QtAccessibilityAnnouncer::QtAccessibilityAnnouncer(Send send)
    : alert_(new AlertObject), send_(std::move(send)) {
  if (!send_)
    send_ = [](QAccessibleEvent& event) { QAccessible::updateAccessibility(&event); };
  // Alerts are sent on the main thread, whichever thread made the announcer.
  if (auto* application = QCoreApplication::instance())
    alert_->moveToThread(application->thread());
  static const bool installed = [] {
    QAccessible::installFactory(alertFactory);
    return true;
  }();
  (void)installed;
}

QtAccessibilityAnnouncer::~QtAccessibilityAnnouncer() {
  alert_->deleteLater();
}

void QtAccessibilityAnnouncer::announce(const std::string& text) {
  QPointer<QObject> target(alert_);
  const QString message = QString::fromStdString(text);
  QMetaObject::invokeMethod(
      alert_,
      [target, message, send = send_] {
        auto* alert = static_cast<AlertObject*>(target.data());
        if (!alert)
          return;
        alert->text = message;
        QAccessibleEvent event(alert, QAccessible::Alert);
        send(event);
        // The toolkit's AT-SPI bridge passes no alert event on: the alert's new name and its showing carry the
        // text to the accessibility bus, where screen readers present an alert that shows.
        QAccessibleEvent named(alert, QAccessible::NameChanged);
        send(named);
        QAccessibleEvent shown(alert, QAccessible::ObjectShow);
        send(shown);
      },
      Qt::AutoConnection);
}

}  // namespace orvanta
