#include "client/app/configuration_problem.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>

#include <system_error>

#include "client/logging/logging.h"
#include "client/ui/foundation/qt/foundation_engine.h"

namespace orvanta {
namespace {

// Replaces the first "%1" of `pattern` with `value` (a pattern without it gets the value appended).
std::string fill(std::string pattern, const std::string& value) {
  const auto at = pattern.find("%1");
  if (at == std::string::npos)
    return pattern + " " + value;
  return pattern.replace(at, 2, value);
}

// Large enough for the message, the list of files and the example's path without cutting them.
constexpr int kWidth = 560;
constexpr int kHeight = 460;

}  // namespace

ConfigurationProblem describeConfigurationProblem(
    std::string_view missingKey,
    const std::vector<ClientConfiguration::FileReading>& readings,
    const std::optional<std::filesystem::path>& example,
    const std::function<std::string(std::string_view)>& localized) {
  using Result = ClientConfiguration::FileReading::Result;
  std::string message = fill(localized("ConfigurationKeyMissing"), std::string(missingKey));
  message += "\n\n" + localized("ConfigurationFilesLookedAt");
  for (const auto& reading : readings) {
    std::string outcome;
    switch (reading.result) {
      case Result::notFound:
        outcome = localized("ConfigurationFileNotFound");
        break;
      case Result::ignored:
        outcome = fill(localized("ConfigurationFileIgnored"), reading.reason);
        break;
      case Result::read:
        outcome = localized("ConfigurationFileRead");
        break;
    }
    message += "\n" + reading.file.string() + ": " + outcome;
  }
  if (example)
    message += "\n\n" + fill(localized("ConfigurationExample"), example->string());
  return {localized("ConfigurationProblemTitle"), message};
}

std::optional<std::filesystem::path> installedConfigurationExample() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error)
    return std::nullopt;
  const auto example =
      self.parent_path().parent_path().parent_path() / "share" / "doc" / "orvanta" / "client.json.example";
  if (!std::filesystem::is_regular_file(example, error))
    return std::nullopt;
  return example.lexically_normal();
}

void showConfigurationProblem(QGuiApplication& application, const ConfigurationProblem& problem) {
  (void)application;
  QQmlEngine engine;
  setUpFoundationEngine(engine);
  QQuickView window(&engine, nullptr);
  window.setTitle(QString::fromStdString(problem.title));
  window.setResizeMode(QQuickView::SizeRootObjectToView);
  window.setFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  auto* component = new QQmlComponent(&engine, &window);
  component->setData("import Orvanta.Dialogs\nInfoView { notificationType: DialogRules.Error }\n", QUrl());
  QObject* content = component->create();
  QEventLoop loop;
  if (content) {
    content->setProperty("message", QString::fromStdString(problem.message));
    window.setContent(QUrl(), component, content);
    QObject::connect(content, SIGNAL(acknowledged()), &loop, SLOT(quit()));
  } else {
    Logging::shared().logger().error("AppDelegate", "The configuration window could not be made: " +
                                                        component->errorString().toStdString());
    return;
  }
  // Closed by its close control: the window only hides.
  QObject::connect(&window, &QWindow::visibleChanged, &loop, [&loop](bool visible) {
    if (!visible)
      loop.quit();
  });
  window.resize(kWidth, kHeight);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    window.setPosition(area.x() + (area.width() - kWidth) / 2, area.y() + (area.height() - kHeight) / 2);
  }
  window.show();
  window.raise();
  window.requestActivate();
  loop.exec();
  window.hide();
}

}  // namespace orvanta
