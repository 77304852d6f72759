#pragma once

#include <optional>
#include <string_view>

// Colours of the annotations: the names and hexadecimal colours a technician's shape may carry, and the two
// theme colours they fall back to.
namespace orvanta {

struct AnnotationColor {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;
  // "transparent": stays invisible whatever opacity the shape asks for.
  bool clear = false;

  bool operator==(const AnnotationColor&) const = default;
  // This colour with the given alpha (a clear colour keeps alpha 0).
  AnnotationColor withAlpha(double value) const;
};

// The theme roles the annotations take; the user-interface theme fills it, the default palette answers until
// then.
class AnnotationPalette {
 public:
  virtual ~AnnotationPalette() = default;
  virtual AnnotationColor red() const = 0;
  virtual AnnotationColor gray() const = 0;
};

// The default palette's values.
class DefaultAnnotationPalette final : public AnnotationPalette {
 public:
  AnnotationColor red() const override;
  AnnotationColor gray() const override;
};

// Trimmed and compared in lower case: red, green, blue, black, white, yellow, gray/grey (the palette's gray),
// transparent; else "#RRGGBB" or "RRGGBB". Anything else gives none.
std::optional<AnnotationColor> colorFromNameOrHex(std::optional<std::string_view> text,
                                                  const AnnotationPalette& palette);

}  // namespace orvanta
