#include "client/ui/foundation/qt/view_screenshot.h"

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>

#include <memory>

#include "client/ui/foundation/qt/font_scale_manager.h"
#include "client/ui/foundation/qt/foundation_engine.h"
#include "client/ui/foundation/qt/ov_theme.h"

namespace orvanta {

namespace {

// An animation driver that is never advanced: every animation stays at its first frame.
class FrozenAnimationDriver final : public QAnimationDriver {
 public:
  using QAnimationDriver::QAnimationDriver;
  qint64 elapsed() const override { return 0; }

 protected:
  void start() override {}
  void stop() override {}
};

bool isQmlIdentifier(const QString& text, bool dotted) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  static const QRegularExpression withDots(
      QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)*$"));
  return (dotted ? withDots : plain).match(text).hasMatch();
}

}  // namespace

void ViewScreenshot::useOffscreenRendering() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
    qputenv("QT_QUICK_BACKEND", "software");
}

void ViewScreenshot::stopAnimations() {
  static const bool installed = [] {
    // Owned by the application (rendering needs one), so it goes with it instead of outliving everything as
    // an unreferenced allocation.
    auto* frozen = new FrozenAnimationDriver(QCoreApplication::instance());
    frozen->install();
    return true;
  }();
  (void)installed;
}

std::optional<ViewScreenshot::Fixture> ViewScreenshot::parseFixture(const QByteArray& json, QString* error) {
  auto fail = [&](const QString& reason) -> std::optional<Fixture> {
    if (error)
      *error = reason;
    return std::nullopt;
  };
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
  if (!document.isObject())
    return fail(QStringLiteral("the fixture is not a JSON object: ") + parseError.errorString());
  const QJsonObject root = document.object();

  Fixture fixture;
  fixture.view = root.value(QStringLiteral("view")).toString();
  if (!isQmlIdentifier(fixture.view, false))
    return fail(QStringLiteral("\"view\" must name a QML type"));
  if (root.contains(QStringLiteral("module"))) {
    fixture.module = root.value(QStringLiteral("module")).toString();
    if (!isQmlIdentifier(fixture.module, true))
      return fail(QStringLiteral("\"module\" must be a module name such as Orvanta.Foundation"));
  }
  const int width = root.value(QStringLiteral("width")).toInt(fixture.size.width());
  const int height = root.value(QStringLiteral("height")).toInt(fixture.size.height());
  if (width < 1 || height < 1 || width > 8192 || height > 8192)
    return fail(QStringLiteral("\"width\" and \"height\" must be 1 to 8192 pixels"));
  fixture.size = QSize(width, height);

  const QJsonObject theme = root.value(QStringLiteral("theme")).toObject();
  fixture.highContrast = theme.value(QStringLiteral("highContrast")).toBool(false);
  if (theme.contains(QStringLiteral("branding"))) {
    const QByteArray branding =
        QJsonDocument(theme.value(QStringLiteral("branding")).toObject()).toJson(QJsonDocument::Compact);
    fixture.branding = BrandingTheme::fromJson(branding.toStdString());
    if (!fixture.branding)
      return fail(QStringLiteral("\"theme.branding\" is not a branding"));
  }
  if (root.contains(QStringLiteral("fontScale"))) {
    const double scale = root.value(QStringLiteral("fontScale")).toDouble(-1);
    if (scale < FontScale::kMinScale || scale > FontScale::kMaxScale)
      return fail(QStringLiteral("\"fontScale\" must be 0.5 to 3.0"));
    fixture.fontScale = scale;
  }
  fixture.properties = root.value(QStringLiteral("properties")).toObject().toVariantMap();
  return fixture;
}

QImage ViewScreenshot::render(QQmlEngine& engine, const Fixture& fixture, QString* error) {
  auto fail = [&](const QString& reason) {
    if (error)
      *error = reason;
    return QImage();
  };
  stopAnimations();
  setUpFoundationEngine(engine);

  OVTheme& theme = OVTheme::shared();
  if (fixture.branding)
    theme.applyBranding(*fixture.branding);
  theme.setHighContrast(fixture.highContrast);
  FontScaleManager& fonts = FontScaleManager::shared();
  fonts.resetZoom();
  if (fixture.fontScale) {
    while (fonts.fontScale() < *fixture.fontScale && fonts.fontScale() < FontScale::kMaxScale)
      fonts.zoomIn();
    while (fonts.fontScale() > *fixture.fontScale && fonts.fontScale() > FontScale::kMinScale)
      fonts.zoomOut();
  }

  QQmlComponent component(&engine);
  // No address: a remote-looking one would make the component load asynchronously.
  component.setData(QStringLiteral("import %1\n%2 {}\n").arg(fixture.module, fixture.view).toUtf8(), QUrl());
  if (component.isError())
    return fail(component.errorString());
  std::unique_ptr<QObject> object(component.createWithInitialProperties(fixture.properties));
  if (!object)
    return fail(component.errorString());
  auto* item = qobject_cast<QQuickItem*>(object.get());
  if (!item)
    return fail(fixture.view + QStringLiteral(" is not a visual item"));

  QQuickWindow window;
  window.resize(fixture.size);
  window.setColor(Qt::transparent);
  item->setParentItem(window.contentItem());
  item->setSize(QSizeF(fixture.size));
  window.show();
  QElapsedTimer waited;
  waited.start();
  while (!window.isExposed() && waited.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  if (!window.isExposed())
    return fail(QStringLiteral("the window was never shown"));
  QImage image = window.grabWindow();
  item->setParentItem(nullptr);
  if (image.isNull())
    return fail(QStringLiteral("the window could not be grabbed"));
  return image;
}

}  // namespace orvanta
