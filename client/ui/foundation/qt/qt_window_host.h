#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickView>

#include <map>

#include "client/ui/foundation/qt/qt_window_system.h"
#include "client/ui/foundation/window_host.h"

class QQmlEngine;

namespace orvanta {

// The hand-made windows over Qt Quick (manual main window, file-transfer window): centred on the primary
// screen, registered with the window system with their style mask, the close button asking the window's own
// rule. Their content is the view the window kind names; views still to be built show a themed placeholder.
// Main thread.
class QtWindowHost final : public QObject, public WindowHost {
  Q_OBJECT

 public:
  QtWindowHost(QtWindowSystem& windows, QQmlEngine& engine, QObject* parent = nullptr);
  ~QtWindowHost() override;

  WindowId create(const Blueprint& blueprint) override;
  void setContentMinSize(WindowId window, SizeF size) override;
  void destroy(WindowId window) override;

  QQuickView* view(WindowId window) const;

 private:
  QtWindowSystem& windows_;
  QQmlEngine& engine_;
  std::map<WindowId, QPointer<QQuickView>> views_;
};

}  // namespace orvanta
