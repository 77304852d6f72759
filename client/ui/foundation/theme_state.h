#pragma once

#include <memory>
#include <optional>
#include <string>

#include "client/ui/foundation/color_value.h"
#include "client/ui/foundation/ov_colors.h"

namespace orvanta {

// The rules of the theme without its window-system side: the three palettes (default, branded, high
// contrast), which one is current, and the application name. The Qt theme holds one and adds the logo, the
// hop to the main thread and the change notifications. Used on one thread (the main thread).
class ThemeState final {
 public:
  static constexpr std::string_view kDefaultAppName = "Orvanta";

  // Default and high-contrast palettes built once; the default one current; no branded palette yet.
  ThemeState();

  const std::shared_ptr<const OVColors>& colors() const { return colors_; }
  const std::shared_ptr<const OVColors>& defaultColors() const { return defaultColors_; }
  const std::shared_ptr<const OVColors>& brandedColors() const { return brandedColors_; }
  const std::shared_ptr<const OVColors>& highContrastColors() const { return highContrastColors_; }
  const std::optional<std::string>& appName() const { return appName_; }

  // Whether the current palette is the very high-contrast palette object.
  bool isHighContrast() const { return colors_ == highContrastColors_; }

  // The high-contrast palette, or else the branded one when there is one, or else the default one.
  void setHighContrast(bool on);

  // What a branding changed, so the caller can announce it.
  struct BrandingChanges {
    bool appName = false;
    // A new branded palette was made.
    bool brandedColors = false;
    // The current palette changed (to the new branded one).
    bool colors = false;
  };
  // The name and colours of one branding, the colours already read from their texts (see parseColor). A
  // present name replaces the name, an empty one too. Two colours make a new branded palette, current unless
  // high contrast is on; with only one colour no palette changes.
  BrandingChanges applyBranding(const std::optional<std::string>& appName,
                                const std::optional<ColorValue>& brand,
                                const std::optional<ColorValue>& accent);

  // A branding colour text as a colour (every "#" dropped, then hexadecimal; low 24 bits), or nothing.
  static std::optional<ColorValue> parseColor(const std::optional<std::string>& text);

  // The title by which the main window is looked up: the application name, unless it is absent or empty, in
  // which case no window counts as the main window (an untitled request window must never be taken for it).
  static std::optional<std::string> mainWindowTitle(const std::optional<std::string>& appName);

 private:
  std::shared_ptr<const OVColors> defaultColors_;
  std::shared_ptr<const OVColors> brandedColors_;
  std::shared_ptr<const OVColors> highContrastColors_;
  std::shared_ptr<const OVColors> colors_;
  std::optional<std::string> appName_;
};

}  // namespace orvanta
