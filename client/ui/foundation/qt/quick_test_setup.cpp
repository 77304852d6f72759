#include "client/ui/foundation/qt/quick_test_setup.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQmlError>

#include <cstdio>
#include <cstdlib>

#include "client/ui/foundation/qt/foundation_engine.h"
#include "client/ui/foundation/qt/key_translator.h"

namespace orvanta {

void QuickTestSetup::applicationAvailable() {
  QCoreApplication::installTranslator(KeyTranslator::makeForTests(QCoreApplication::instance()));
}

void QuickTestSetup::qmlEngineAvailable(QQmlEngine* engine) {
  setUpFoundationEngine(*engine);
  // A warning of the engine about a view (a property that does not exist, a value of the wrong type, a
  // handler in an outdated form) is a fault of that view: it ends the test program, naming the warning.
  QObject::connect(engine, &QQmlEngine::warnings, engine, [](const QList<QQmlError>& warnings) {
    for (const auto& warning : warnings)
      std::fprintf(stderr, "FAIL! A QML warning fails the Quick Test: %s\n", qPrintable(warning.toString()));
    std::fflush(stderr);
    std::abort();
  });
}

}  // namespace orvanta
