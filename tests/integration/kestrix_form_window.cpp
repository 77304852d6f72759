// A small window for the recorder's tests on the accessibility bus: a name field holding "Ada" and a password
// field holding "hunter2", each with its label. Prints "ready <name x> <name y> <password x> <password y>"
// (the fields' centres in root-window pixels) once shown, and brings itself to the front on the line
// "activate" on its standard input.
#include <QApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle("Kestrix Form");
  auto* layout = new QFormLayout(&window);
  auto* name = new QLineEdit("Ada");
  auto* password = new QLineEdit("hunter2");
  password->setEchoMode(QLineEdit::Password);
  layout->addRow("Name", name);
  layout->addRow("Password", password);
  window.setGeometry(100, 100, 400, 200);
  window.show();

  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  std::string pending;
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[256];
    ssize_t count = read(STDIN_FILENO, buffer, sizeof(buffer));
    if (count <= 0) {
      input.setEnabled(false);
      return;
    }
    pending.append(buffer, static_cast<std::size_t>(count));
    for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
      std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (line == "activate") {
        window.raise();
        window.activateWindow();
      }
    }
  });
  QTimer::singleShot(300, [&] {
    auto first = name->mapToGlobal(name->rect().center());
    auto second = password->mapToGlobal(password->rect().center());
    std::printf("ready %d %d %d %d\n", first.x(), first.y(), second.x(), second.y());
    std::fflush(stdout);
  });
  return application.exec();
}
