#pragma once

#include <QString>

#include <memory>
#include <vector>

class QQmlEngine;
class QQuickView;
class QQuickWindow;

namespace orvanta {

// The About window: one per application, 400 x 300 (the About box's size), centred. Asking again brings the one that exists (also a
// closed one, which is kept) to the front instead of making a second. Main thread.
class AboutWindowFactory final {
 public:
  static constexpr int kWidth = 400;
  static constexpr int kHeight = 300;

  AboutWindowFactory(QQmlEngine& engine, QString title);
  ~AboutWindowFactory();

  // With `forceNewWindow` false, an application window titled like the About window is shown, raised and
  // activated and nothing else happens; otherwise a new About window is made and brought to the front.
  QQuickWindow* openOrFocusWindow(bool forceNewWindow = false);

  const QString& title() const { return title_; }

 private:
  QQmlEngine& engine_;
  QString title_;
  std::vector<std::unique_ptr<QQuickView>> windows_;
};

}  // namespace orvanta
