#include "client/app/ending_reasons.h"

#include <signal.h>

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <cstdlib>
#include <exception>
#include <string>

#include "base/exception_message.h"
#include "client/logging/logging.h"

namespace orvanta {

namespace {

constexpr std::string_view kEndingReasonsComponent = "AppDelegate";
constexpr std::string_view kEndingReasonsQtComponent = "Qt";

std::atomic<bool> eventLoopLeft{false};
QtMessageHandler previousQtHandler = nullptr;

void logQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  auto& logger = Logging::shared().logger();
  const std::string message = text.toStdString();
  switch (type) {
    case QtDebugMsg:
    case QtInfoMsg:
      logger.debug(kEndingReasonsQtComponent, message);
      break;
    case QtWarningMsg:
      logger.warning(kEndingReasonsQtComponent, message);
      break;
    case QtCriticalMsg:
      logger.error(kEndingReasonsQtComponent, message);
      break;
    case QtFatalMsg:
      // The toolkit aborts right after the handler: the line must be in the file by then.
      logger.fatal(kEndingReasonsQtComponent, "Fatal toolkit message, the client ends: " + message);
      EndingReasons::writeOutLog();
      break;
  }
  if (previousQtHandler)
    previousQtHandler(type, context, text);
}

void logExitOutsideOrderlyTermination() {
  // The orderly termination ends the process with _Exit, which runs no exit handlers: whoever got here
  // called exit() (the toolkit does when its display connection breaks).
  Logging::shared().logger().error(kEndingReasonsComponent,
                                   "The client ends through exit(), outside its orderly termination");
  EndingReasons::writeOutLog();
}

[[noreturn]] void logTermination() {
  std::string what = "no exception";
  if (const auto current = std::current_exception()) {
    const auto message = exceptionMessage(current);
    what = message ? "exception: " + *message : "an exception of unknown type";
  }
  Logging::shared().logger().fatal(kEndingReasonsComponent, "std::terminate called (" + what + "); aborting");
  EndingReasons::writeOutLog();
  std::abort();
}

}  // namespace

void EndingReasons::install() {
  previousQtHandler = qInstallMessageHandler(logQtMessage);
  std::atexit(logExitOutsideOrderlyTermination);
  std::set_terminate(logTermination);
}

void EndingReasons::leaveEventLoop(std::string_view reason) {
  Logging::shared().logger().info(kEndingReasonsComponent, "Ending the client: " + std::string(reason));
  eventLoopLeft = true;
  QCoreApplication::exit(0);
}

bool EndingReasons::eventLoopLeftOnRequest() {
  return eventLoopLeft;
}

std::string EndingReasons::signalName(int number) {
  switch (number) {
    case SIGTERM:
      return "SIGTERM";
    case SIGINT:
      return "SIGINT";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "signal " + std::to_string(number);
  }
}

void EndingReasons::writeOutLog() {
  auto& logging = Logging::shared();
  logging.logger().flush();
  logging.logger().waitForDeliveries();
  if (auto file = logging.fileOutputDelegate())
    file->waitUntilWritten();
}

}  // namespace orvanta
