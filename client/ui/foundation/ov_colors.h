#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "client/ui/foundation/color_value.h"
#include "client/ui/foundation/ov_color_roles.h"

namespace orvanta {

// One complete colour palette: 167 named colour roles. A palette is built in three layers, always in this
// order: built-in base values; then either the brand scheme (brand and accent colours run through
// ColorSchemeGenerator) or the fixed high-contrast values; then the component roles, each derived from the
// base roles by one rule for ordinary palettes and one for the high-contrast palette.
//
// A palette is complete when its constructor returns and is not rebuilt afterwards: new branding makes a new
// palette. No locking: built and read on one thread at a time.
class OVColors final {
 public:
  static constexpr std::string_view kLogComponent = "OVColors";
  static constexpr std::size_t kRoleCount = 167;
  static constexpr std::size_t kBaseRoleCount = 54;

  // The default palette (false) or the high-contrast palette (true).
  explicit OVColors(bool highContrast);
  // A branded palette built from a brand and an accent colour.
  OVColors(ColorValue brand, ColorValue accent);

  // Fills the generated, brand and accent roles from two colours. An absent colour logs a warning and both
  // built-in colours are used instead.
  void applyBrandScheme(std::optional<ColorValue> brand, std::optional<ColorValue> accent);
  // Marks the palette high-contrast and gives the brand, accent, red and gray roles their high-contrast
  // values.
  void applyHighContrastBase();
  // Derives the 113 component roles from the base roles under the rules `highContrast` selects.
  void applyComponentColors();

  const ColorValue defaultBrandColor;
  const ColorValue defaultAccentColor;
  bool highContrast = false;

#define OV_DECLARE_COLOR_ROLE(name) ColorValue name;
  OV_COLOR_ROLES(OV_DECLARE_COLOR_ROLE)
#undef OV_DECLARE_COLOR_ROLE

  // Every role by name, in declaration order: for readers that go through all of them (the QML palette,
  // tests).
  struct Role {
    std::string_view name;
    ColorValue OVColors::*field;
  };
  static const std::array<Role, kRoleCount>& roles();
  // The role of that name, or nothing.
  std::optional<ColorValue> role(std::string_view name) const;

 private:
  void applyBaseValues();
};

}  // namespace orvanta
