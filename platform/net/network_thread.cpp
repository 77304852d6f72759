#include "platform/net/network_thread.h"

#include <exception>
#include <mutex>
#include <string>

#include <QAuthenticator>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>

#include "base/exception_message.h"
#include "base/process_end.h"
#include "base/log/log.h"
#include "platform/net/network_thread_qt.h"
#include "platform/net/qt_network_support.h"

namespace platform::net {
namespace {

constexpr std::string_view kLabel = "Network";
constexpr int kStopWaitMs = 5000;

void logException(std::string_view where, const std::exception_ptr& error) {
  const auto message = orvanta::exceptionMessage(error);
  const std::string what = message ? "'" + *message + "'" : "of unknown type";
  platform::log(LogLevel::error, kLabel, std::string(where) + " ended with an exception " + what);
}

// The network thread's event loop, started again after an exception that got through to it (from a Qt signal
// handler, say): the thread serves every connection of the process, so it must not end.
class GuardedThread final : public QThread {
 protected:
  void run() override {
    for (;;) {
      try {
        exec();
        return;
      } catch (...) {
        logException("The network thread's event loop", std::current_exception());
      }
    }
  }
};

}  // namespace

void runOnNetworkThreadGuarded(std::string_view what, const std::function<void()>& work) {
  try {
    work();
  } catch (...) {
    logException(what, std::current_exception());
  }
}

NetworkThread& NetworkThread::shared() {
  // Leaked on purpose: the thread serves until the process ends, and no static destructor may race it.
  static NetworkThread* instance = new NetworkThread();
  return *instance;
}

NetworkThread::NetworkThread() : impl_(new Impl) {
  // Qt's event loops need an application object. Programs make theirs before any network use; tests and tools
  // that have none get a bare one here (on the first caller's thread, which is the main thread there).
  if (QCoreApplication::instance() == nullptr) {
    static int argc = 1;
    static char name[] = "orvanta";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
  }
  impl_->thread = new GuardedThread();
  impl_->thread->setObjectName(QStringLiteral("Network"));
  impl_->context = new QObject();
  impl_->context->moveToThread(impl_->thread);
  impl_->thread->start();
  orvanta::runAtProcessEnd([this] { stop(); });
}

void NetworkThread::stop() {
  if (!impl_->thread->isRunning())
    return;
  // Work posted before runs first (a client's last close among it); the objects on the thread are deleted
  // when its event loop has ended.
  QMetaObject::invokeMethod(
      impl_->context,
      [context = impl_->context] {
        context->deleteLater();
        QThread::currentThread()->quit();
      },
      Qt::QueuedConnection);
  if (!impl_->thread->wait(QDeadlineTimer(kStopWaitMs)))
    platform::log(LogLevel::warning, kLabel, "The network thread did not end in time");
}

void NetworkThread::post(std::function<void()> work) {
  QMetaObject::invokeMethod(
      impl_->context, [work = std::move(work)] { runOnNetworkThreadGuarded("A task", work); },
      Qt::QueuedConnection);
}

bool NetworkThread::isCurrent() const {
  return QThread::currentThread() == impl_->thread;
}

QNetworkAccessManager* NetworkThread::Impl::managerFor(const ProxySettings& proxy) {
  std::string key =
      std::to_string(static_cast<int>(proxy.type)) + '\n' + proxy.host + '\n' + std::to_string(proxy.port);
  if (proxy.credentials)
    key += '\n' + proxy.credentials->user + '\n' + proxy.credentials->password;
  auto found = managers_.find(key);
  if (found != managers_.end())
    return found->second;
  auto* manager = makeManager(proxy);
  managers_.emplace(std::move(key), manager);
  return manager;
}

QNetworkAccessManager* NetworkThread::Impl::dedicatedManager(const ProxySettings& proxy) {
  return makeManager(proxy);
}

QNetworkAccessManager* NetworkThread::Impl::makeManager(const ProxySettings& proxy) {
  auto* manager = new QNetworkAccessManager(context);
  manager->setProxy(toQNetworkProxy(proxy));
  // Redirects are the caller's business: a request gets exactly the answer of the URL it named.
  manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
  // The challenge is left unanswered here; the request then fails with 407 and its own handler decides.
  QObject::connect(
      manager, &QNetworkAccessManager::proxyAuthenticationRequired, context,
      [this](const QNetworkProxy& challenged, QAuthenticator* authenticator) {
        lastProxyRealm[toStdString(challenged.hostName()) + ':' + std::to_string(challenged.port())] =
            toStdString(authenticator->realm());
      });
  return manager;
}

}  // namespace platform::net
