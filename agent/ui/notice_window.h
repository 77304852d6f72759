#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickView>

#include <functional>
#include <string>

class QQmlEngine;
class QWindow;

namespace tarsel {

// A short answer of the agent to something the person asked from its menu (the update check without an
// update feed): a titled window with the application's icon, the message and a "Close" button, centred and
// in front, above the configure window while that is open. A new notice replaces an open one. Main thread.
class NoticeWindow final : public QObject {
  Q_OBJECT

 public:
  // `windowBelow`: the window the notice must stay above (the configure window), or none.
  NoticeWindow(QQmlEngine& engine, std::function<QWindow*()> windowBelow, QObject* parent = nullptr);
  ~NoticeWindow() override;

  void show(const std::string& title, const std::string& message);

  // The open notice (tests).
  QQuickView* window() const { return view_; }

 private Q_SLOTS:
  void closeClicked();

 private:
  QQmlEngine& engine_;
  std::function<QWindow*()> windowBelow_;
  QPointer<QQuickView> view_;
};

// Keeps `window` above `below` (when there is one): the window manager keeps a transient window above its
// parent, and the configure window itself stays on top of others, so this one must ask for that too.
void keepAbove(QWindow& window, QWindow* below);

}  // namespace tarsel
