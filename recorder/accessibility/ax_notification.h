#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "base/raw_values.h"

namespace kestrix {

// A notification of the accessibility interface.
enum class AXNotification {
  mainWindowChanged,
  focusedWindowChanged,
  focusedUIElementChanged,
  focusedTabChanged,
  applicationActivated,
  applicationDeactivated,
  applicationHidden,
  applicationShown,
  windowCreated,
  windowMoved,
  windowResized,
  windowMiniaturized,
  windowDeminiaturized,
  drawerCreated,
  sheetCreated,
  uiElementDestroyed,
  valueChanged,
  titleChanged,
  resized,
  moved,
  created,
  layoutChanged,
  helpTagCreated,
  selectedTextChanged,
  rowCountChanged,
  selectedChildrenChanged,
  selectedRowsChanged,
  selectedColumnsChanged,
  loadComplete,
  rowExpanded,
  rowCollapsed,
  selectedCellsChanged,
  unitsChanged,
  selectedChildrenMoved,
  announcementRequested,
};

extern const std::array<std::string_view, 35> kAXNotificationRawValues;

inline std::string_view rawValue(AXNotification value) {
  return orvanta::rawValueIn(kAXNotificationRawValues, value);
}

// Exact, case-sensitive match; any other text is no value.
std::optional<AXNotification> axNotificationFromRaw(std::string_view raw);

}  // namespace kestrix
