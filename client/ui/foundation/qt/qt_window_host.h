#pragma once

#include <QByteArray>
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
// rule. Their content is the view a layer above names for the window kind (the views of that kind live above
// this toolkit); a kind without one shows a themed placeholder. Main thread.
class QtWindowHost final : public QObject, public WindowHost {
  Q_OBJECT

 public:
  QtWindowHost(QtWindowSystem& windows, QQmlEngine& engine, QObject* parent = nullptr);
  ~QtWindowHost() override;

  // The QML of the content of the windows of `kind` made from now on, e.g. "import X\nView {}\n".
  void setContentSource(Content kind, QByteArray qml) { sources_[kind] = std::move(qml); }

  WindowId create(const Blueprint& blueprint) override;
  void setContentMinSize(WindowId window, SizeF size) override;
  void destroy(WindowId window) override;

  QQuickView* view(WindowId window) const;

 private:
  QtWindowSystem& windows_;
  QQmlEngine& engine_;
  std::map<WindowId, QPointer<QQuickView>> views_;
  std::map<Content, QByteArray> sources_;
};

}  // namespace orvanta
