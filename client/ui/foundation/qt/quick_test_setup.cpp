#include "client/ui/foundation/qt/quick_test_setup.h"

#include <QCoreApplication>

#include "client/ui/foundation/qt/foundation_engine.h"
#include "client/ui/foundation/qt/key_translator.h"

namespace orvanta {

void QuickTestSetup::applicationAvailable() {
  QCoreApplication::installTranslator(KeyTranslator::makeForTests(QCoreApplication::instance()));
}

void QuickTestSetup::qmlEngineAvailable(QQmlEngine* engine) {
  setUpFoundationEngine(*engine);
}

}  // namespace orvanta
