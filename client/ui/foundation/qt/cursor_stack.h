#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

class QQmlEngine;
class QJSEngine;

namespace orvanta {

// The pointer cursors the controls push while the pointer is over them, as a stack over the toolkit's
// override-cursor stack: `push` on enter, `pop` on leave, so entering and leaving leave the cursor as it
// was. A QML singleton (`CursorStack`); main thread only. A pop with nothing pushed does nothing.
class CursorStack final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(int depth READ depth NOTIFY depthChanged)

 public:
  // Qt::CursorShape values, as QML passes them.
  static constexpr int kPointingHand = 13;

  static CursorStack& shared();
  static CursorStack* create(QQmlEngine* engine, QJSEngine* scriptEngine);
  explicit CursorStack(QObject* parent);

  int depth() const { return depth_; }
  // Pushes a cursor shape; the pointing hand when none is given.
  Q_INVOKABLE void push(int shape = kPointingHand);
  Q_INVOKABLE void pop();
  // Makes `shape` the current cursor without pushing (replaces the top; nothing when the stack is empty).
  Q_INVOKABLE void set(int shape);

 Q_SIGNALS:
  void depthChanged();

 private:
  int depth_ = 0;
};

}  // namespace orvanta
