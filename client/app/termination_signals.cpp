#include "client/app/termination_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QObject>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

#include "client/logging/logging.h"

namespace orvanta {

namespace {

int pipeFds[2] = {-1, -1};

void onSignal(int number) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(number);
  // A full pipe already holds a pending request; nothing more is needed.
  [[maybe_unused]] auto written = ::write(pipeFds[1], &byte, 1);
  errno = saved;
}

}  // namespace

bool TerminationSignals::install() {
  if (pipeFds[0] >= 0)
    return true;
  if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
    Logging::shared().logger().error(
        "AppDelegate", std::string("Cannot watch termination signals: ") + std::strerror(errno));
    return false;
  }
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
  // A hang-up (the terminal or session that started the client went away) would otherwise end the process
  // on the spot, with nothing in the log.
  ::sigaction(SIGHUP, &action, nullptr);
  return true;
}

void TerminationSignals::watch(QObject* parent, std::function<void(int)> onSignalReceived) {
  if (pipeFds[0] < 0)
    return;
  auto* notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, parent);
  QObject::connect(notifier, &QSocketNotifier::activated, parent, [callback = std::move(onSignalReceived)] {
    unsigned char byte = 0;
    while (::read(pipeFds[0], &byte, 1) == 1)
      callback(byte);
  });
}

}  // namespace orvanta
