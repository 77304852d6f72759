#pragma once

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "client/framework/models/branding_theme.h"
#include "client/ui/foundation/qt/ov_palette.h"
#include "client/ui/foundation/theme_state.h"

class QQmlEngine;
class QJSEngine;

namespace orvanta {

// The theme every view takes its colours, logo and application name from: a QML singleton (`OVTheme`) over
// the process's one theme. `colors` is one of three palette objects (default, branded, high contrast); a
// switch replaces the object, so every binding on `OVTheme.colors.<role>` follows at once.
//
// Lives on the main thread; its properties change there only. `applyBranding` may be called from any thread
// (see there); everything else from the main thread.
class OVTheme final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(orvanta::OVPalette* colors READ colors NOTIFY colorsChanged)
  Q_PROPERTY(bool isHighContrast READ isHighContrast NOTIFY colorsChanged)
  Q_PROPERTY(QString appName READ appName NOTIFY appNameChanged)
  // "image://ovtheme/logo/<n>", a new address for each logo; empty while there is none.
  Q_PROPERTY(QUrl logo READ logoUrl NOTIFY logoChanged)

 public:
  static constexpr const char* kImageProviderId = "ovtheme";
  // Logos beyond this many pixels are refused before decoding.
  static constexpr std::int64_t kMaxLogoPixels = 4096LL * 4096LL;
  // The side of the product's own logo, in pixels.
  static constexpr int kDefaultLogoSize = 512;

  // The product's own logo, drawn from its vector resource ":/orvanta/AppLogo.svg"; null when the program
  // lacks the resource.
  static QImage defaultLogo();

  // The process's theme, made on first use on the main thread and never destroyed.
  static OVTheme& shared();
  // The QML singleton: the shared theme, which the engine does not own.
  static OVTheme* create(QQmlEngine* engine, QJSEngine* scriptEngine);

  // An independent theme (tests); `shared()` is the one the program uses. Starts with the product's own logo
  // (`defaultLogo`) until a brand gives another.
  // No default argument: QML must make its singleton through `create`, never by constructing one.
  explicit OVTheme(QObject* parent);

  OVPalette* colors() const { return colors_; }
  OVPalette* defaultColors() const { return defaultColors_; }
  OVPalette* brandedColors() const { return brandedColors_; }
  OVPalette* highContrastColors() const { return highContrastColors_; }
  bool isHighContrast() const { return state_.isHighContrast(); }
  QString appName() const;
  std::optional<std::string> appNameValue() const { return state_.appName(); }
  QUrl logoUrl() const;
  // The current logo (null when there is none). Safe from any thread: the image provider reads it from the
  // engine's loader threads.
  QImage logo() const;

  // Applies a session's or the cache's branding. Colours and logo are read on the calling thread; the results
  // are applied on the main thread: at once when the caller is on it, else later in call order (the call then
  // returns before anything changes). A logo that does not decode keeps the old logo; colours change only
  // when both read.
  void applyBranding(const BrandingTheme& theme);

  // The high-contrast palette, or the branded (else default) one. Observers hear of every call.
  Q_INVOKABLE void setHighContrast(bool on);

  // The logo image of branding bytes, or nothing when they are not an image or too large to decode.
  static std::optional<QImage> decodeLogo(const std::vector<std::uint8_t>& bytes);

 Q_SIGNALS:
  void colorsChanged();
  void appNameChanged();
  void logoChanged();

 private:
  void applyOnMainThread(std::optional<std::string> appName,
                         std::optional<ColorValue> brand,
                         std::optional<ColorValue> accent,
                         std::optional<QImage> logo);
  OVPalette* paletteFor(const std::shared_ptr<const OVColors>& colors) const;
  void setLogo(QImage logo);

  ThemeState state_;
  OVPalette* defaultColors_;
  OVPalette* highContrastColors_;
  QPointer<OVPalette> brandedColors_;
  OVPalette* colors_;

  mutable std::mutex logoMutex_;
  QImage logo_;
  int logoGeneration_ = 0;
};

}  // namespace orvanta
