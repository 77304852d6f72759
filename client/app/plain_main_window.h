#pragma once

#include <QQuickWindow>

#include <functional>

namespace orvanta {

// The windowed shape's main window before its views exist: titled with the application's name, 400 x 300.
// Its close button asks the application's close rule first.
class PlainMainWindow final : public QQuickWindow {
  Q_OBJECT

 public:
  static constexpr int kWidth = 400;
  static constexpr int kHeight = 300;

  PlainMainWindow(const QString& title, std::function<bool()> shouldClose);

 protected:
  bool event(QEvent* event) override;

 private:
  std::function<bool()> shouldClose_;
};

}  // namespace orvanta
