#include "platform/accessibility/atspi_mapping.h"

#include <atspi/atspi-constants.h>

namespace platform {

// Role numbers come from other applications: they are compared as numbers, never turned into the enum, which
// need not hold them.
AXRoleNames axRoleNamesFor(int atspiRole, bool topLevel) {
  const int role = atspiRole;
  if (role == ATSPI_ROLE_APPLICATION)
    return {"AXApplication", ""};
  if (topLevel) {
    switch (role) {
      case ATSPI_ROLE_DIALOG:
      case ATSPI_ROLE_ALERT:
      case ATSPI_ROLE_FILE_CHOOSER:
      case ATSPI_ROLE_COLOR_CHOOSER:
        return {"AXWindow", "AXDialog"};
      default:
        return {"AXWindow", "AXStandardWindow"};
    }
  }
  switch (role) {
    case ATSPI_ROLE_FRAME:
    case ATSPI_ROLE_WINDOW:
      return {"AXWindow", "AXStandardWindow"};
    case ATSPI_ROLE_DIALOG:
    case ATSPI_ROLE_ALERT:
    case ATSPI_ROLE_FILE_CHOOSER:
      return {"AXWindow", "AXDialog"};
    case ATSPI_ROLE_PUSH_BUTTON:
      return {"AXButton", ""};
    case ATSPI_ROLE_TOGGLE_BUTTON:
      return {"AXCheckBox", "AXToggle"};
    case ATSPI_ROLE_CHECK_BOX:
      return {"AXCheckBox", ""};
    case ATSPI_ROLE_RADIO_BUTTON:
      return {"AXRadioButton", ""};
    case ATSPI_ROLE_PASSWORD_TEXT:
      return {"AXTextField", "AXSecureTextField"};
    case ATSPI_ROLE_TEXT:
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_EDITBAR:
    case ATSPI_ROLE_SPIN_BUTTON:
      return {"AXTextField", ""};
    case ATSPI_ROLE_PARAGRAPH:
    case ATSPI_ROLE_DOCUMENT_TEXT:
      return {"AXTextArea", ""};
    case ATSPI_ROLE_LABEL:
    case ATSPI_ROLE_STATIC:
    case ATSPI_ROLE_CAPTION:
    case ATSPI_ROLE_HEADING:
      return {"AXStaticText", ""};
    case ATSPI_ROLE_COMBO_BOX:
      return {"AXComboBox", ""};
    case ATSPI_ROLE_LIST:
    case ATSPI_ROLE_LIST_BOX:
      return {"AXList", ""};
    case ATSPI_ROLE_LIST_ITEM:
    case ATSPI_ROLE_TABLE_CELL:
    case ATSPI_ROLE_TABLE_COLUMN_HEADER:
    case ATSPI_ROLE_TABLE_ROW_HEADER:
      return {"AXCell", ""};
    case ATSPI_ROLE_TABLE_ROW:
      return {"AXRow", ""};
    case ATSPI_ROLE_TABLE:
    case ATSPI_ROLE_TREE_TABLE:
      return {"AXTable", ""};
    case ATSPI_ROLE_TREE:
      return {"AXOutline", ""};
    case ATSPI_ROLE_TREE_ITEM:
      return {"AXRow", "AXOutlineRow"};
    case ATSPI_ROLE_MENU_BAR:
      return {"AXMenuBar", ""};
    case ATSPI_ROLE_MENU:
    case ATSPI_ROLE_POPUP_MENU:
      return {"AXMenu", ""};
    case ATSPI_ROLE_MENU_ITEM:
    case ATSPI_ROLE_CHECK_MENU_ITEM:
    case ATSPI_ROLE_RADIO_MENU_ITEM:
    case ATSPI_ROLE_TEAROFF_MENU_ITEM:
      return {"AXMenuItem", ""};
    case ATSPI_ROLE_PAGE_TAB_LIST:
      return {"AXTabGroup", ""};
    case ATSPI_ROLE_PAGE_TAB:
      return {"AXRadioButton", ""};
    case ATSPI_ROLE_SCROLL_PANE:
      return {"AXScrollArea", ""};
    case ATSPI_ROLE_SCROLL_BAR:
      return {"AXScrollBar", ""};
    case ATSPI_ROLE_SLIDER:
      return {"AXSlider", ""};
    case ATSPI_ROLE_PROGRESS_BAR:
      return {"AXProgressIndicator", ""};
    case ATSPI_ROLE_LEVEL_BAR:
      return {"AXLevelIndicator", ""};
    case ATSPI_ROLE_TOOL_BAR:
      return {"AXToolbar", ""};
    case ATSPI_ROLE_TOOL_TIP:
      return {"AXHelpTag", ""};
    case ATSPI_ROLE_IMAGE:
    case ATSPI_ROLE_ICON:
      return {"AXImage", ""};
    case ATSPI_ROLE_LINK:
      return {"AXLink", ""};
    case ATSPI_ROLE_SPLIT_PANE:
      return {"AXSplitGroup", ""};
    case ATSPI_ROLE_SEPARATOR:
      return {"AXSplitter", ""};
    case ATSPI_ROLE_COLOR_CHOOSER:
      return {"AXColorWell", ""};
    case ATSPI_ROLE_DOCUMENT_WEB:
    case ATSPI_ROLE_DOCUMENT_FRAME:
      return {"AXWebArea", ""};
    case ATSPI_ROLE_PANEL:
    case ATSPI_ROLE_FILLER:
    case ATSPI_ROLE_SECTION:
    case ATSPI_ROLE_FORM:
    case ATSPI_ROLE_GROUPING:
    case ATSPI_ROLE_LAYERED_PANE:
    case ATSPI_ROLE_INTERNAL_FRAME:
    case ATSPI_ROLE_VIEWPORT:
    case ATSPI_ROLE_STATUS_BAR:
    case ATSPI_ROLE_CANVAS:
    case ATSPI_ROLE_ROOT_PANE:
    case ATSPI_ROLE_OPTION_PANE:
    case ATSPI_ROLE_LANDMARK:
    case ATSPI_ROLE_BLOCK_QUOTE:
    case ATSPI_ROLE_ARTICLE:
      return {"AXGroup", ""};
    default:
      return {"AXUnknown", ""};
  }
}

bool isPasswordRole(int atspiRole) {
  return atspiRole == ATSPI_ROLE_PASSWORD_TEXT;
}

bool isCheckableRole(int atspiRole) {
  switch (atspiRole) {
    case ATSPI_ROLE_CHECK_BOX:
    case ATSPI_ROLE_TOGGLE_BUTTON:
    case ATSPI_ROLE_RADIO_BUTTON:
    case ATSPI_ROLE_CHECK_MENU_ITEM:
    case ATSPI_ROLE_RADIO_MENU_ITEM:
      return true;
    default:
      return false;
  }
}

AXError axErrorForBusFailure(std::string_view message) {
  for (std::string_view slow :
       {"Timeout", "timed out", "NoReply", "did not receive a reply", "Did not receive"}) {
    if (message.find(slow) != std::string_view::npos)
      return AXError::cannotComplete;
  }
  for (std::string_view gone : {"UnknownObject", "ServiceUnknown", "was not provided", "Disconnected",
                                "does not exist", "doesn't exist", "UnknownMethod", "defunct"}) {
    if (message.find(gone) != std::string_view::npos)
      return AXError::invalidUIElement;
  }
  return AXError::failure;
}

}  // namespace platform
