#include "client/ui/foundation/qt/qml_warning_check.h"

#include <mutex>
#include <utility>

namespace orvanta {

namespace {

std::mutex checkLock;
std::function<void(const std::string&)> onWarning;
QtMessageHandler previousHandler = nullptr;
bool installed = false;

bool endsWithQml(const char* file) {
  if (!file)
    return false;
  const QLatin1String name(file);
  return name.endsWith(QLatin1String(".qml"));
}

void checkMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (previousHandler)
    previousHandler(type, context, text);
  if (!isQmlWarning(type, context, text))
    return;
  std::function<void(const std::string&)> report;
  {
    std::lock_guard guard(checkLock);
    report = onWarning;
  }
  if (!report)
    return;
  std::string line;
  if (context.file && !text.contains(QLatin1String(context.file)))
    line = std::string(context.file) + ":" + std::to_string(context.line) + ": ";
  report(line + text.toStdString());
}

}  // namespace

bool isQmlWarning(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtWarningMsg && type != QtCriticalMsg)
    return false;
  // The engine's own warnings name the view's file as their source; console.warn and console.error of a view
  // come under the "qml" and "js" categories.
  const QLatin1String category(context.category ? context.category : "");
  if (category == QLatin1String("qml") || category == QLatin1String("js"))
    return true;
  if (endsWithQml(context.file))
    return true;
  return text.contains(QLatin1String(".qml:"));
}

void installQmlWarningCheck(std::function<void(const std::string&)> onQmlWarning) {
  std::lock_guard guard(checkLock);
  onWarning = std::move(onQmlWarning);
  if (installed)
    return;
  installed = true;
  previousHandler = qInstallMessageHandler(checkMessage);
}

}  // namespace orvanta
