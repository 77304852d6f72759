#include "recorder/accessibility/ax_notification.h"

#include "base/raw_values.h"

namespace kestrix {

const std::array<std::string_view, 35> kAXNotificationRawValues = {
    "AXMainWindowChanged",
    "AXFocusedWindowChanged",
    "AXFocusedUIElementChanged",
    "AXFocusedTabChanged",
    "AXApplicationActivated",
    "AXApplicationDeactivated",
    "AXApplicationHidden",
    "AXApplicationShown",
    "AXWindowCreated",
    "AXWindowMoved",
    "AXWindowResized",
    "AXWindowMiniaturized",
    "AXWindowDeminiaturized",
    "AXDrawerCreated",
    "AXSheetCreated",
    "AXUIElementDestroyed",
    "AXValueChanged",
    "AXTitleChanged",
    "AXResized",
    "AXMoved",
    "AXCreated",
    "AXLayoutChanged",
    "AXHelpTagCreated",
    "AXSelectedTextChanged",
    "AXRowCountChanged",
    "AXSelectedChildrenChanged",
    "AXSelectedRowsChanged",
    "AXSelectedColumnsChanged",
    "AXLoadComplete",
    "AXRowExpanded",
    "AXRowCollapsed",
    "AXSelectedCellsChanged",
    "AXUnitsChanged",
    "AXSelectedChildrenMoved",
    "AXAnnouncementRequested",
};

std::optional<AXNotification> axNotificationFromRaw(std::string_view raw) {
  return orvanta::caseFromRawValue<AXNotification>(kAXNotificationRawValues, raw);
}

}  // namespace kestrix
