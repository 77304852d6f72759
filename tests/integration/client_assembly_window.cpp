// A window on the desktop of the client assembly tests, at a place the test gives:
//   client_assembly_window <x> <y> <width> <height> text      a text field that holds the keyboard focus;
//                                                              prints "text <UTF-8 bytes in hex>" at each change
//   client_assembly_window <x> <y> <width> <height> #rrggbb   a plain window of that colour
//   client_assembly_window <x> <y> <width> <height> blink     a window that changes its colour every 10 ms
// Prints "ready" once the window is shown (and, for the text field, holds the focus). Lines on its standard
// input: "colour #rrggbb" fills the window with another colour; "activate" takes the keyboard focus back and
// prints "active" once it holds it.
#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QPlainTextEdit>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

void fill(QWidget& window, const QColor& colour) {
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, colour);
  window.setPalette(palette);
  window.update();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 6) {
    std::fprintf(stderr, "usage: client_assembly_window x y width height text|#rrggbb|blink\n");
    return 2;
  }
  const QRect place(std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
  const std::string mode = argv[5];

  QWidget window;
  window.setWindowTitle("Client Assembly Window");
  window.setWindowFlag(Qt::FramelessWindowHint);
  window.setAutoFillBackground(true);
  window.setGeometry(place);

  QPlainTextEdit* field = nullptr;
  QTimer blink;
  int step = 0;
  if (mode == "text") {
    field = new QPlainTextEdit(&window);
    field->setGeometry(0, 0, place.width(), place.height());
    QObject::connect(field, &QPlainTextEdit::textChanged,
                     [field] { say("text " + field->toPlainText().toUtf8().toHex().toStdString()); });
  } else if (mode == "blink") {
    QObject::connect(&blink, &QTimer::timeout, [&window, &step] {
      // 251 shades, one every 10 ms: two captures see the same one only 2.51 s apart.
      step = (step + 1) % 251;
      fill(window, QColor(step, 250 - step, 128));
    });
    blink.start(10);
  } else {
    const QColor colour(QString::fromStdString(mode));
    if (!colour.isValid()) {
      std::fprintf(stderr, "not a colour: %s\n", mode.c_str());
      return 2;
    }
    fill(window, colour);
  }

  window.show();
  if (field) {
    window.activateWindow();
    field->setFocus();
  }
  // Ready once the window is on the screen and, for the text field, holds the keyboard focus.
  QTimer shown;
  QObject::connect(&shown, &QTimer::timeout, [&] {
    if (!window.windowHandle() || !window.windowHandle()->isExposed() || (field && !window.isActiveWindow()))
      return;
    shown.stop();
    say("ready");
  });
  shown.start(20);

  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  std::string pending;
  QTimer active;
  QObject::connect(&active, &QTimer::timeout, [&] {
    if (window.isActiveWindow()) {
      active.stop();
      say("active");
    }
  });
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[256];
    const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
    if (count <= 0) {
      input.setEnabled(false);
      return;
    }
    pending.append(buffer, static_cast<size_t>(count));
    for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (line.rfind("colour ", 0) == 0) {
        fill(window, QColor(QString::fromStdString(line.substr(7))));
      } else if (line == "activate") {
        window.raise();
        window.activateWindow();
        if (field)
          field->setFocus();
        active.start(20);
      }
    }
  });
  return application.exec();
}
