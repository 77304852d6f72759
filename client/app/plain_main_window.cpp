#include "client/app/plain_main_window.h"

#include <QEvent>

#include <utility>

namespace orvanta {

PlainMainWindow::PlainMainWindow(const QString& title, std::function<bool()> shouldClose)
    : shouldClose_(std::move(shouldClose)) {
  setTitle(title);
  resize(kWidth, kHeight);
}

bool PlainMainWindow::event(QEvent* event) {
  if (event->type() == QEvent::Close && shouldClose_ && !shouldClose_()) {
    event->ignore();
    return true;
  }
  return QQuickWindow::event(event);
}

}  // namespace orvanta
