#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "base/raw_values.h"

namespace kestrix {

// The role of an element.
enum class Role {
  unknown,
  button,
  radioButton,
  checkBox,
  slider,
  tabGroup,
  textField,
  staticText,
  textArea,
  scrollArea,
  popUpButton,
  menuButton,
  table,
  application,
  group,
  radioGroup,
  list,
  scrollBar,
  valueIndicator,
  image,
  menuBar,
  menu,
  menuItem,
  menuBarItem,
  column,
  row,
  toolbar,
  busyIndicator,
  progressIndicator,
  window,
  drawer,
  systemWide,
  outline,
  incrementor,
  browser,
  comboBox,
  splitGroup,
  splitter,
  colorWell,
  growArea,
  sheet,
  helpTag,
  matte,
  ruler,
  rulerMarker,
  link,
  disclosureTriangle,
  grid,
  relevanceIndicator,
  levelIndicator,
  cell,
  popover,
  layoutArea,
  layoutItem,
  handle,
};

extern const std::array<std::string_view, 55> kRoleRawValues;

inline std::string_view rawValue(Role value) {
  return orvanta::rawValueIn(kRoleRawValues, value);
}

// Exact, case-sensitive match; any other text is no value.
std::optional<Role> roleFromRaw(std::string_view raw);

}  // namespace kestrix
