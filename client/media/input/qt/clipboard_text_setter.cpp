#include "client/media/input/qt/clipboard_text_setter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMetaObject>
#include <QThread>

namespace orvanta {

std::function<void(const std::string&)> qtClipboardTextSetter() {
  return [](const std::string& text) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr)
      return;
    auto set = [text] { QGuiApplication::clipboard()->setText(QString::fromStdString(text)); };
    if (QThread::currentThread() == application->thread())
      set();
    else
      QMetaObject::invokeMethod(application, set, Qt::BlockingQueuedConnection);
  };
}

}  // namespace orvanta
