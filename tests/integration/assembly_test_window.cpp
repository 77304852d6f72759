// A window of the client-assembly tests, at a given place on the X server of $DISPLAY (no window manager):
//
//   assembly_test_window paste <x> <y> <width> <height>    prints "paste <JSON text>" with the clipboard's text
//                                                           at each Ctrl+V it receives
//   assembly_test_window flicker <x> <y> <width> <height>  repaints in a new colour 30 times a second
//   assembly_test_window solid <x> <y> <width> <height> <RRGGBB>
//
// Each prints "ready" once it is shown and has the keyboard focus, and runs until SIGTERM.
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QTimer>

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

namespace {

class TestWindow final : public QRasterWindow {
 public:
  TestWindow(std::string mode, QColor colour) : mode_(std::move(mode)), colour_(colour) {
    setFlags(Qt::Window | Qt::FramelessWindowHint);
    if (mode_ == "flicker") {
      timer_.setInterval(33);
      QObject::connect(&timer_, &QTimer::timeout, [this] {
        colour_ = QColor::fromHsv((colour_.hue() + 37) % 360, 200, 230);
        update();
      });
      timer_.start();
    }
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(QRect(QPoint(0, 0), size()), colour_);
  }

  void exposeEvent(QExposeEvent* event) override {
    QRasterWindow::exposeEvent(event);
    if (isExposed() && !announced_) {
      announced_ = true;
      // Without a window manager the focus is given by hand; keys then come here.
      requestActivate();
      QTimer::singleShot(200, [] {
        std::puts("ready");
        std::fflush(stdout);
      });
    }
  }

  void keyPressEvent(QKeyEvent* event) override {
    if (mode_ == "paste" && event->key() == Qt::Key_V && (event->modifiers() & Qt::ControlModifier)) {
      const std::string text = QGuiApplication::clipboard()->text().toStdString();
      std::printf("paste %s\n", nlohmann::json(text).dump().c_str());
      std::fflush(stdout);
    }
  }

 private:
  std::string mode_;
  QColor colour_;
  QTimer timer_;
  bool announced_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: %s paste|flicker|solid <x> <y> <width> <height> [RRGGBB]\n", argv[0]);
    return 2;
  }
  QGuiApplication application(argc, argv);
  const std::string mode = argv[1];
  QColor colour(0x30, 0x80, 0x40);
  if (mode == "solid" && argc > 6)
    colour = QColor(QString("#") + argv[6]);
  TestWindow window(mode, colour);
  window.setGeometry(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
  window.show();
  return application.exec();
}
