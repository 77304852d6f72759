#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "base/raw_values.h"

namespace kestrix {

// The subrole of an element.
enum class Subrole {
  unknown,
  closeButton,
  zoomButton,
  minimizeButton,
  toolbarButton,
  tableRow,
  outlineRow,
  secureTextField,
  standardWindow,
  dialog,
  systemDialog,
  floatingWindow,
  systemFloatingWindow,
  incrementArrow,
  decrementArrow,
  incrementPage,
  decrementPage,
  searchField,
  textAttachment,
  textLink,
  timeline,
  sortButton,
  ratingIndicator,
  contentList,
  definitionList,
  fullScreenButton,
  toggle,
  switchSubrole,
  descriptionList,
};

extern const std::array<std::string_view, 29> kSubroleRawValues;

inline std::string_view rawValue(Subrole value) {
  return orvanta::rawValueIn(kSubroleRawValues, value);
}

// Exact, case-sensitive match; any other text is no value.
std::optional<Subrole> subroleFromRaw(std::string_view raw);

}  // namespace kestrix
