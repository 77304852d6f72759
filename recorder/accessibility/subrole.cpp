#include "recorder/accessibility/subrole.h"

#include "base/raw_values.h"

namespace kestrix {

const std::array<std::string_view, 29> kSubroleRawValues = {
    "AXUnknown",
    "AXCloseButton",
    "AXZoomButton",
    "AXMinimizeButton",
    "AXToolbarButton",
    "AXTableRow",
    "AXOutlineRow",
    "AXSecureTextField",
    "AXStandardWindow",
    "AXDialog",
    "AXSystemDialog",
    "AXFloatingWindow",
    "AXSystemFloatingWindow",
    "AXIncrementArrow",
    "AXDecrementArrow",
    "AXIncrementPage",
    "AXDecrementPage",
    "AXSearchField",
    "AXTextAttachment",
    "AXTextLink",
    "AXTimeline",
    "AXSortButton",
    "AXRatingIndicator",
    "AXContentList",
    "AXDefinitionList",
    "AXFullScreenButton",
    "AXToggle",
    "AXSwitch",
    "AXDescriptionList",
};

std::optional<Subrole> subroleFromRaw(std::string_view raw) {
  return orvanta::caseFromRawValue<Subrole>(kSubroleRawValues, raw);
}

}  // namespace kestrix
