#include "recorder/accessibility/role.h"

#include "base/raw_values.h"

namespace kestrix {

const std::array<std::string_view, 55> kRoleRawValues = {
    "AXUnknown",
    "AXButton",
    "AXRadioButton",
    "AXCheckBox",
    "AXSlider",
    "AXTabGroup",
    "AXTextField",
    "AXStaticText",
    "AXTextArea",
    "AXScrollArea",
    "AXPopUpButton",
    "AXMenuButton",
    "AXTable",
    "AXApplication",
    "AXGroup",
    "AXRadioGroup",
    "AXList",
    "AXScrollBar",
    "AXValueIndicator",
    "AXImage",
    "AXMenuBar",
    "AXMenu",
    "AXMenuItem",
    "AXMenuBarItem",
    "AXColumn",
    "AXRow",
    "AXToolbar",
    "AXBusyIndicator",
    "AXProgressIndicator",
    "AXWindow",
    "AXDrawer",
    "AXSystemWide",
    "AXOutline",
    "AXIncrementor",
    "AXBrowser",
    "AXComboBox",
    "AXSplitGroup",
    "AXSplitter",
    "AXColorWell",
    "AXGrowArea",
    "AXSheet",
    "AXHelpTag",
    "AXMatte",
    "AXRuler",
    "AXRulerMarker",
    "AXLink",
    "AXDisclosureTriangle",
    "AXGrid",
    "AXRelevanceIndicator",
    "AXLevelIndicator",
    "AXCell",
    "AXPopover",
    "AXLayoutArea",
    "AXLayoutItem",
    "AXHandle",
};

std::optional<Role> roleFromRaw(std::string_view raw) {
  return orvanta::caseFromRawValue<Role>(kRoleRawValues, raw);
}

}  // namespace kestrix
