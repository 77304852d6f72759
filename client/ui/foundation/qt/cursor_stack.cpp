#include "client/ui/foundation/qt/cursor_stack.h"

#include <QCursor>
#include <QGuiApplication>
#include <QJSEngine>

namespace orvanta {

CursorStack& CursorStack::shared() {
  static CursorStack* stack = new CursorStack(nullptr);
  return *stack;
}

CursorStack* CursorStack::create(QQmlEngine*, QJSEngine*) {
  CursorStack* stack = &shared();
  QJSEngine::setObjectOwnership(stack, QJSEngine::CppOwnership);
  return stack;
}

CursorStack::CursorStack(QObject* parent) : QObject(parent) {}

void CursorStack::push(int shape) {
  QGuiApplication::setOverrideCursor(QCursor(static_cast<Qt::CursorShape>(shape)));
  ++depth_;
  Q_EMIT depthChanged();
}

void CursorStack::pop() {
  if (depth_ == 0)
    return;
  QGuiApplication::restoreOverrideCursor();
  --depth_;
  Q_EMIT depthChanged();
}

void CursorStack::set(int shape) {
  if (depth_ > 0)
    QGuiApplication::changeOverrideCursor(QCursor(static_cast<Qt::CursorShape>(shape)));
}

}  // namespace orvanta
