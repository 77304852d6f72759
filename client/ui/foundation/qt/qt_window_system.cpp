#include "client/ui/foundation/qt/qt_window_system.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSurfaceFormat>

#include <algorithm>
#include <cmath>

#include "platform/x11/taskbar_entry.h"

namespace orvanta {

WindowId QtWindowSystem::registerWindow(QWindow* window, bool panel) {
  for (const auto& [id, entry] : entries_) {
    if (entry.window == window)
      return id;
  }
  const WindowId id = next_++;
  order_.push_back(id);
  entries_[id] = Entry{.window = window, .panel = panel};
  entries_[id].type = window->flags() & Qt::WindowType_Mask;
  // The window may be deleted later than this registry (a deferred deletion): the lambda checks first.
  QObject::connect(window, &QObject::destroyed, window, [this, id, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.expired())
      return;
    entries_.erase(id);
    order_.erase(std::remove(order_.begin(), order_.end(), id), order_.end());
  });
  return id;
}

void QtWindowSystem::unregisterWindow(WindowId id) {
  entries_.erase(id);
  order_.erase(std::remove(order_.begin(), order_.end(), id), order_.end());
}

const QtWindowSystem::Entry* QtWindowSystem::entry(WindowId id) const {
  auto found = entries_.find(id);
  return found == entries_.end() || !found->second.window ? nullptr : &found->second;
}

QtWindowSystem::Entry* QtWindowSystem::entry(WindowId id) {
  auto found = entries_.find(id);
  return found == entries_.end() || !found->second.window ? nullptr : &found->second;
}

QWindow* QtWindowSystem::window(WindowId id) const {
  const Entry* e = entry(id);
  return e ? e->window.data() : nullptr;
}

std::vector<WindowId> QtWindowSystem::windows() const {
  std::vector<WindowId> result;
  for (WindowId id : order_) {
    if (entry(id))
      result.push_back(id);
  }
  return result;
}

std::string QtWindowSystem::title(WindowId id) const {
  QWindow* w = window(id);
  return w ? w->title().toStdString() : std::string();
}

void QtWindowSystem::setTitle(WindowId id, const std::string& title) {
  if (QWindow* w = window(id))
    w->setTitle(QString::fromStdString(title));
}

bool QtWindowSystem::isPanel(WindowId id) const {
  const Entry* e = entry(id);
  return e && e->panel;
}

bool QtWindowSystem::isMiniaturized(WindowId id) const {
  QWindow* w = window(id);
  return w && (w->windowStates() & Qt::WindowMinimized);
}

void QtWindowSystem::deminiaturize(WindowId id) {
  if (QWindow* w = window(id)) {
    w->setWindowStates(w->windowStates() & ~Qt::WindowMinimized);
    w->show();
  }
}

void QtWindowSystem::makeKeyAndOrderFront(WindowId id) {
  if (QWindow* w = window(id)) {
    w->show();
    w->raise();
    w->requestActivate();
    lastRaised_ = id;
  }
}

void QtWindowSystem::orderAbove(WindowId id, WindowId other) {
  QWindow* w = window(id);
  QWindow* below = window(other);
  if (!w)
    return;
  // Kept above the main window as its transient child; raised over it now.
  if (below && below != w)
    w->setTransientParent(below);
  w->raise();
}

void QtWindowSystem::setFrameOrigin(WindowId id, PointF origin) {
  if (QWindow* w = window(id)) {
    const RectF current = frame(id);
    w->setGeometry(fromBottomLeft({origin.x, origin.y, current.width, current.height}, desktopBottom()));
  }
}

void QtWindowSystem::setVisible(WindowId id, bool visible) {
  Entry* e = entry(id);
  if (!e)
    return;
  // Written while the window is still withdrawn: what the desktop reads when it maps the window.
  if (visible && !e->window->isVisible())
    listOnTaskbar(*e, true);
  e->window->setVisible(visible);
}

void QtWindowSystem::listOnTaskbar(const Entry& e, bool createIfNeeded) const {
  if (e.panel || QGuiApplication::platformName() != QLatin1String("xcb"))
    return;
  if (!e.window->handle() && !createIfNeeded)
    return;
  platform::setListedOnTaskbar(static_cast<std::uint64_t>(e.window->winId()),
                               policy_ == ActivationPolicy::kRegular);
}

void QtWindowSystem::useAlphaSurface(QWindow& window) {
  QSurfaceFormat format = window.format();
  format.setAlphaBufferSize(8);
  window.setFormat(format);
}

int QtWindowSystem::desktopBottom() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen)
    return 0;
  const QRect desktop = screen->virtualGeometry();
  return desktop.y() + desktop.height();
}

RectF QtWindowSystem::toBottomLeft(const QRect& rect, int bottom) {
  return {double(rect.x()), double(bottom - (rect.y() + rect.height())), double(rect.width()),
          double(rect.height())};
}

QRect QtWindowSystem::fromBottomLeft(const RectF& rect, int bottom) {
  const int width = static_cast<int>(std::lround(rect.width));
  const int height = static_cast<int>(std::lround(rect.height));
  return {static_cast<int>(std::lround(rect.x)), static_cast<int>(std::lround(bottom - rect.y - rect.height)),
          width, height};
}

RectF QtWindowSystem::frame(WindowId id) const {
  QWindow* w = window(id);
  return w ? toBottomLeft(w->geometry(), desktopBottom()) : RectF{};
}

void QtWindowSystem::setFrame(WindowId id, const RectF& frame, bool animate) {
  Entry* e = entry(id);
  if (!e)
    return;
  if (e->animation)
    e->animation->stop();
  const QRect geometry = fromBottomLeft(frame, desktopBottom());
  QWindow* w = e->window;
  const bool fixed = !(e->styleMask & kStyleResizable);
  const auto settle = [w, geometry, fixed] {
    if (fixed) {
      // A fixed-size window is given its new fixed size.
      w->setMinimumSize(geometry.size());
      w->setMaximumSize(geometry.size());
    }
    w->setGeometry(geometry);
  };
  if (!animate || !w->isVisible() || w->geometry() == geometry) {
    settle();
    return;
  }
  // On the way the window passes through sizes between the two, which its fixed size would refuse.
  if (fixed) {
    const QSize from = w->size();
    w->setMinimumSize(from.boundedTo(geometry.size()));
    w->setMaximumSize(from.expandedTo(geometry.size()));
  }
  auto* animation = new QVariantAnimation(w);
  animation->setDuration(kFrameAnimationMilliseconds);
  animation->setStartValue(w->geometry());
  animation->setEndValue(geometry);
  animation->setEasingCurve(QEasingCurve::InOutQuad);
  QObject::connect(animation, &QVariantAnimation::valueChanged, w,
                   [w](const QVariant& value) { w->setGeometry(value.toRect()); });
  QObject::connect(animation, &QVariantAnimation::finished, w, settle);
  e->animation = animation;
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

std::uint64_t QtWindowSystem::styleMask(WindowId id) const {
  const Entry* e = entry(id);
  return e ? e->styleMask : 0;
}

void QtWindowSystem::setStyleMask(WindowId id, std::uint64_t mask) {
  Entry* e = entry(id);
  if (!e)
    return;
  e->styleMask = mask;
  QWindow* w = e->window;
  if (mask & kStyleResizable) {
    w->setMinimumSize({0, 0});
    // The toolkit's largest window size.
    w->setMaximumSize({(1 << 24) - 1, (1 << 24) - 1});
  } else {
    w->setMinimumSize(w->size());
    w->setMaximumSize(w->size());
  }
}

std::optional<RectF> QtWindowSystem::visibleScreenFrame(std::optional<WindowId> id) const {
  QScreen* screen = nullptr;
  if (id) {
    if (QWindow* w = window(*id))
      screen = w->screen();
  }
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  if (!screen)
    return std::nullopt;
  return toBottomLeft(screen->availableGeometry(), desktopBottom());
}

void QtWindowSystem::setActivationPolicy(ActivationPolicy policy) {
  policy_ = policy;
  for (WindowId id : windows()) {
    Entry* e = entry(id);
    if (e->panel)
      continue;
    // Tool windows stay off the task bar; changing the flag of a shown window shows it again, so keep
    // its visibility.
    const bool visible = e->window->isVisible();
    const Qt::WindowFlags type = policy == ActivationPolicy::kAccessory ? Qt::Tool : e->type;
    e->window->setFlags((e->window->flags() & ~Qt::WindowType_Mask) | type);
    // The type alone leaves the task bar's entry to the window manager's taste.
    listOnTaskbar(*e, false);
    e->window->setVisible(visible);
  }
  if (policyObserver_)
    policyObserver_(policy);
}

bool QtWindowSystem::isActive() const {
  return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void QtWindowSystem::activate() {
  QWindow* target = window(lastRaised_);
  if (!target || !target->isVisible()) {
    target = nullptr;
    for (WindowId id : windows()) {
      if (window(id)->isVisible()) {
        target = window(id);
        break;
      }
    }
  }
  if (target)
    target->requestActivate();
}

}  // namespace orvanta
