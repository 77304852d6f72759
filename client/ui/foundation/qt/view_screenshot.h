#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QVariantMap>

#include <optional>

#include "client/framework/models/branding_theme.h"

class QQmlEngine;

namespace orvanta {

// Renders one named view, built from a JSON fixture of its view model's values, to an image: for looking at
// views and for tests that check pixels. A fixture:
//
//   {
//     "view": "DefaultView",                 the QML type to build (required)
//     "module": "Orvanta.Foundation",        the module that holds it (this one when left out)
//     "width": 400, "height": 300,           the window, in pixels (400 x 300 when left out)
//     "theme": {
//       "highContrast": false,               the palette
//       "branding": { ... }                  a branding as the branding cache writes it
//     },
//     "fontScale": 0.8,                      the text zoom
//     "properties": { "viewModel": { ... } } initial values of the view's properties
//   }
//
// Rendering is offscreen with the software renderer, with animations stopped where they start, so the same
// fixture always gives the same image. Call on the main thread of a QGuiApplication.
class ViewScreenshot final {
 public:
  struct Fixture {
    QString view;
    QString module = QStringLiteral("Orvanta.Foundation");
    QSize size{400, 300};
    bool highContrast = false;
    std::optional<BrandingTheme> branding;
    std::optional<double> fontScale;
    QVariantMap properties;
  };

  // The fixture of a JSON document, or nothing with a reason in `error`.
  static std::optional<Fixture> parseFixture(const QByteArray& json, QString* error);

  // Applies the fixture's theme and zoom to the shared theme and font scale, builds the view in a window of
  // the fixture's size and grabs it. A null image with a reason in `error` when the view cannot be built.
  static QImage render(QQmlEngine& engine, const Fixture& fixture, QString* error);

  // Sets the platform and renderer for offscreen rendering unless the environment chose them; before the
  // application object is made.
  static void useOffscreenRendering();
  // Freezes every animation at its start for the rest of the process (animations then never advance).
  static void stopAnimations();
};

}  // namespace orvanta
