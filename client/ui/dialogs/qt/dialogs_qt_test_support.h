#pragma once

#include <QCoreApplication>
#include <QGuiApplication>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/framework/registry/test_loops_for_registry.h"
#include "client/framework/registry/the_controller_service.h"
#include "client/framework/registry/the_data_model_service.h"
#include "client/framework/registry/the_services.h"
#include "client/notifications/notifications_controller.h"
#include "client/ui/foundation/qt/key_translator.h"

namespace orvanta::test {

// The test program's one application object: offscreen, rendering in software, every text key answered
// with "T:" + key.
inline QGuiApplication& dialogsQtTestApplication() {
  static QGuiApplication* instance = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_QUICK_BACKEND", "software", 1);
    static int argc = 1;
    static char name[] = "orvanta_ui_dialogs_qt_tests";
    static char* argv[] = {name, nullptr};
    auto* application = new QGuiApplication(argc, argv);
    QCoreApplication::installTranslator(KeyTranslator::makeForTests(application));
    return application;
  }();
  return *instance;
}

inline bool processEventsUntil(const std::function<bool()>& done,
                               std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// A registry with the real notifications loop behind the controller service.
struct Registry {
  Registry() {
    ServiceFactories factories;
    factories.slot<ControllerService>() = [this] {
      service = std::make_shared<TheControllerService>(std::make_shared<test::FunctionControllerFactory>(
          [this](const std::shared_ptr<Services>& services) {
            loop = makeController<NotificationsController>(
                NotificationsController::Options{.services = services});
            return std::vector<std::shared_ptr<ControllerBase>>{loop};
          }));
      return ServiceEntry<ControllerService>::of(service);
    };
    factories.slot<DataModelService>() = [] {
      return ServiceEntry<DataModelService>::of(std::make_shared<TheDataModelService>());
    };
    services = TheServices::create(factories);
  }
  ~Registry() { services->dispose(); }

  void ask(NotificationsExternalEvent event) { service->eventDispatch()->send(std::move(event)); }

  std::shared_ptr<TheControllerService> service;
  std::shared_ptr<NotificationsController> loop;
  std::shared_ptr<TheServices> services;
};

// Answers given to the senders' callbacks, from the loop's thread.
struct Answers {
  std::mutex mutex;
  std::vector<std::string> given;
  void add(std::string text) {
    std::lock_guard lock(mutex);
    given.push_back(std::move(text));
  }
  std::vector<std::string> get() {
    std::lock_guard lock(mutex);
    return given;
  }
};

}  // namespace orvanta::test
