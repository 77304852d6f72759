// orvanta_view_screenshot <fixture.json> <image.png> [--high-contrast] [--test-texts]
//
// Builds the view a fixture names from the fixture's values and writes it as a PNG, offscreen and with
// animations stopped. --high-contrast overrides the fixture's palette; --test-texts shows every text as
// "T:" + its key instead of the user's language. A QML warning while the view is built and drawn is a fault
// of the view (or of its fixture): the picture is written, and the tool ends with status 1.
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QStringList>

#include <cstdio>
#include <string>
#include <vector>

#include "client/ui/foundation/qt/key_translator.h"
#include "client/ui/foundation/qt/qml_warning_check.h"
#include "client/ui/foundation/qt/view_screenshot.h"
#include "client/ui/screenshot/qml_plugin_imports.h"

int main(int argc, char** argv) {
  orvanta::ViewScreenshot::useOffscreenRendering();
  QGuiApplication application(argc, argv);
  QStringList arguments = QCoreApplication::arguments().mid(1);
  const bool highContrast = arguments.removeAll(QStringLiteral("--high-contrast")) > 0;
  const bool testTexts = arguments.removeAll(QStringLiteral("--test-texts")) > 0;
  if (arguments.size() != 2 || arguments[0].startsWith(QLatin1Char('-'))) {
    std::fprintf(
        stderr,
        "usage: orvanta_view_screenshot <fixture.json> <image.png> [--high-contrast] [--test-texts]\n");
    return 2;
  }

  QFile fixtureFile(arguments[0]);
  if (!fixtureFile.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(arguments[0]),
                 qPrintable(fixtureFile.errorString()));
    return 1;
  }
  QString error;
  auto fixture = orvanta::ViewScreenshot::parseFixture(fixtureFile.readAll(), &error);
  if (!fixture) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(arguments[0]), qPrintable(error));
    return 1;
  }
  if (highContrast)
    fixture->highContrast = true;

  QCoreApplication::installTranslator(testTexts ? orvanta::KeyTranslator::makeForTests(&application)
                                                : orvanta::KeyTranslator::makeLocalized(&application));
  std::vector<std::string> warnings;
  orvanta::installQmlWarningCheck([&warnings](const std::string& warning) { warnings.push_back(warning); });
  QQmlEngine engine;
  QImage image = orvanta::ViewScreenshot::render(engine, *fixture, &error);
  if (image.isNull()) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(fixture->view), qPrintable(error));
    return 1;
  }
  if (!image.save(arguments[1], "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(arguments[1]));
    return 1;
  }
  for (const auto& warning : warnings)
    std::fprintf(stderr, "QML warning: %s\n", warning.c_str());
  return warnings.empty() ? 0 : 1;
}
