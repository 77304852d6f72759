#pragma once

#include <memory>
#include <string>

#include <QColor>
#include <QRasterWindow>
#include <QString>

#include "client/media/remote_control/privacy_curtain_view_manager.h"

namespace orvanta {

// The window of one curtain: covers one monitor, bypasses the window manager, stays on top, takes neither
// focus nor pointer input, and shows a shield with the message. Its X window exists from construction on, so
// its id can be left out of captures before it is first mapped.
class PrivacyCurtainRasterWindow final : public QRasterWindow {
 public:
  struct Colors {
    QColor background;
    QColor foreground;
  };
  explicit PrivacyCurtainRasterWindow(Colors colors);

  void setMessageText(const QString& text);
  // The content's opacity (0 hidden, 1 shown), for the refit's fade.
  void setContentOpacity(double opacity);

  static QString accessibleLabel() {
    return QStringLiteral("Privacy Curtain Window. Press Super Escape to close.");
  }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Colors colors_;
  QString message_;
  double contentOpacity_ = 1.0;
};

// The curtain window as the manager drives it; `palette` gives the theme's curtain colours.
class PrivacyCurtainWindowQt final : public PrivacyCurtainWindow {
 public:
  explicit PrivacyCurtainWindowQt(PrivacyCurtainRasterWindow::Colors colors);
  ~PrivacyCurtainWindowQt() override;

  void setFrame(const StreamingDisplay::Rect& frame) override;
  void refit(const StreamingDisplay::Rect& frame) override;
  void setMessage(const std::string& message) override;
  void show() override;
  void hide() override;
  void close() override;
  uint32_t windowID() const override;

  PrivacyCurtainRasterWindow* window() const { return window_.get(); }

 private:
  std::unique_ptr<PrivacyCurtainRasterWindow> window_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The curtain colours of the default palette (until the theme supplies its own).
PrivacyCurtainRasterWindow::Colors defaultCurtainColors();

}  // namespace orvanta
