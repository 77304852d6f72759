#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QQuickView>
#include <QVariantMap>

#include <functional>
#include <map>
#include <optional>

#include "client/ui/foundation/qt/qt_window_system.h"
#include "client/ui/foundation/request_window_manager.h"

class QQmlEngine;

namespace orvanta {

// Request windows over Qt Quick: a frameless window per question, its content the request view of the
// Orvanta.Foundation module unless a layer above gives its own, kept above the main window as its transient
// child, registered with the window system. Under high contrast the window's background is the palette's
// `brand` (taken once). Main thread.
class QtRequestWindowHost final : public QObject, public RequestWindowHost {
  Q_OBJECT

 public:
  // What a window shows. The content has the shared request view's properties (`description`, `dialogKind`,
  // `defaultYes`, `userName`) and its `answered(bool result, bool alwaysAllow)` signal; `properties` adds
  // the initial properties of the content's own.
  struct ContentSource {
    QByteArray qml;
    std::function<QVariantMap(const RequestNotification&, const RequestView&)> properties;
  };
  // The shared request view of Orvanta.Foundation.
  static ContentSource defaultContent();

  // `orderAboveMainWindow` puts a request window back above the main window; each window asks for it when
  // the program is activated or deactivated and when the main window comes back from being minimised.
  QtRequestWindowHost(QtWindowSystem& windows,
                      QQmlEngine& engine,
                      std::function<std::optional<WindowId>()> mainWindow,
                      std::function<void(WindowId)> orderAboveMainWindow,
                      QObject* parent = nullptr);
  ~QtRequestWindowHost() override;

  // Where the windows' answers go (the request-window binding).
  void setAnswerHandler(std::function<void(const RequestAnswer&)> handler) {
    answerHandler_ = std::move(handler);
  }

  // For the windows opened from now on. Content that cannot be built (its module not in the program, a
  // fault in it) is logged and the window falls back to the shared request view, so the question can still
  // be answered.
  void setContentSource(ContentSource source) { content_ = std::move(source); }

  WindowId open(const RequestNotification& notification, const RequestView& view, SizeF size) override;
  void close(WindowId window) override;

  QQuickView* view(WindowId window) const;

 private:
  void answered(const std::string& id, RequestAnswer::Kind kind, bool result, bool alwaysAllow);

  QtWindowSystem& windows_;
  QQmlEngine& engine_;
  std::function<std::optional<WindowId>()> mainWindow_;
  std::function<void(WindowId)> orderAboveMainWindow_;
  std::function<void(const RequestAnswer&)> answerHandler_;
  ContentSource content_ = defaultContent();
  std::map<WindowId, QPointer<QQuickView>> views_;
};

}  // namespace orvanta
