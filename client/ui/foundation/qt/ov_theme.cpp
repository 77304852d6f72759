#include "client/ui/foundation/qt/ov_theme.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QJSEngine>
#include <QPainter>
#include <QQmlEngine>
#include <QSvgRenderer>
#include <QThread>

#include <string>
#include <utility>

#include "client/logging/logging.h"

namespace orvanta {

namespace {

constexpr std::string_view kLogComponent = "OVTheme";

// Branding comes from the server: what does not read is reported, shortened, and otherwise skipped.
void warnUnreadableColor(const char* which, const std::string& text) {
  constexpr std::size_t kShown = 32;
  std::string shown = text.size() > kShown ? text.substr(0, kShown) + "..." : text;
  Logging::shared().logger().warning(
      kLogComponent, std::string("Branding ") + which + " color is not a color: '" + shown + "'");
}

}  // namespace

OVTheme& OVTheme::shared() {
  static OVTheme* instance = [] {
    auto* theme = new OVTheme(nullptr);
    // Its properties change on the main thread, whoever asked first.
    if (auto* application = QCoreApplication::instance())
      theme->moveToThread(application->thread());
    return theme;
  }();
  return *instance;
}

OVTheme* OVTheme::create(QQmlEngine*, QJSEngine*) {
  OVTheme* theme = &shared();
  QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
  return theme;
}

OVTheme::OVTheme(QObject* parent)
    : QObject(parent),
      defaultColors_(new OVPalette(state_.defaultColors(), this)),
      highContrastColors_(new OVPalette(state_.highContrastColors(), this)),
      colors_(defaultColors_) {
  QImage bundled = defaultLogo();
  if (!bundled.isNull())
    setLogo(std::move(bundled));
}

QImage OVTheme::defaultLogo() {
  QFile file(QStringLiteral(":/orvanta/AppLogo.svg"));
  if (!file.open(QIODevice::ReadOnly))
    return {};
  QSvgRenderer renderer(file.readAll());
  if (!renderer.isValid())
    return {};
  // Large enough for the biggest place it shows (the session-code prompt), scaled down elsewhere.
  QImage image(kDefaultLogoSize, kDefaultLogoSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter);
  return image;
}

QString OVTheme::appName() const {
  const auto& name = state_.appName();
  return name ? QString::fromStdString(*name) : QString();
}

QUrl OVTheme::logoUrl() const {
  std::lock_guard lock(logoMutex_);
  if (logo_.isNull())
    return {};
  return QUrl(QStringLiteral("image://%1/logo/%2").arg(QLatin1String(kImageProviderId)).arg(logoGeneration_));
}

QImage OVTheme::logo() const {
  std::lock_guard lock(logoMutex_);
  return logo_;
}

void OVTheme::setLogo(QImage logo) {
  std::lock_guard lock(logoMutex_);
  logo_ = std::move(logo);
  ++logoGeneration_;
}

std::optional<QImage> OVTheme::decodeLogo(const std::vector<std::uint8_t>& bytes) {
  QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // The size comes from the header; an image that does not state it, or states a huge one, is not decoded.
  const QSize size = reader.size();
  if (!size.isValid() || static_cast<std::int64_t>(size.width()) * size.height() > kMaxLogoPixels)
    return std::nullopt;
  QImage image;
  if (!reader.read(&image) || image.isNull())
    return std::nullopt;
  return image;
}

void OVTheme::applyBranding(const BrandingTheme& theme) {
  auto brand = ThemeState::parseColor(theme.brandColorHex);
  if (theme.brandColorHex && !brand)
    warnUnreadableColor("brand", *theme.brandColorHex);
  auto accent = ThemeState::parseColor(theme.accentColorHex);
  if (theme.accentColorHex && !accent)
    warnUnreadableColor("accent", *theme.accentColorHex);
  std::optional<QImage> logo;
  if (theme.logo) {
    logo = decodeLogo(*theme.logo);
    if (!logo) {
      Logging::shared().logger().warning(kLogComponent, "Branding logo of " +
                                                            std::to_string(theme.logo->size()) +
                                                            " bytes is not an image of at most " +
                                                            std::to_string(kMaxLogoPixels) + " pixels");
    }
  }
  if (QThread::currentThread() == thread()) {
    applyOnMainThread(theme.appName, brand, accent, std::move(logo));
    return;
  }
  // The context object drops the call if this theme is gone by then.
  QMetaObject::invokeMethod(
      this,
      [this, appName = theme.appName, brand, accent, logo = std::move(logo)]() mutable {
        applyOnMainThread(std::move(appName), brand, accent, std::move(logo));
      },
      Qt::QueuedConnection);
}

void OVTheme::applyOnMainThread(std::optional<std::string> appName,
                                std::optional<ColorValue> brand,
                                std::optional<ColorValue> accent,
                                std::optional<QImage> logo) {
  if (logo) {
    setLogo(std::move(*logo));
    Q_EMIT logoChanged();
  }
  auto changes = state_.applyBranding(appName, brand, accent);
  if (changes.appName)
    Q_EMIT appNameChanged();
  if (changes.brandedColors) {
    OVPalette* previous = brandedColors_;
    brandedColors_ = new OVPalette(state_.brandedColors(), this);
    if (changes.colors) {
      colors_ = brandedColors_;
      Q_EMIT colorsChanged();
    }
    // Bindings still holding the old palette let go of it before it is deleted.
    if (previous)
      previous->deleteLater();
  }
}

void OVTheme::setHighContrast(bool on) {
  state_.setHighContrast(on);
  colors_ = paletteFor(state_.colors());
  Q_EMIT colorsChanged();
}

OVPalette* OVTheme::paletteFor(const std::shared_ptr<const OVColors>& colors) const {
  if (colors == state_.highContrastColors())
    return highContrastColors_;
  if (brandedColors_ && colors == state_.brandedColors())
    return brandedColors_;
  return defaultColors_;
}

}  // namespace orvanta
