#include "client/ui/statusbar/status_bar_rules.h"

#include <algorithm>

namespace orvanta {

namespace {

std::string replaceAll(std::string text, std::string_view what, const std::string& with) {
  if (what.empty())
    return text;
  std::size_t at = 0;
  while ((at = text.find(what, at)) != std::string::npos) {
    text.replace(at, what.size(), with);
    at += with.size();
  }
  return text;
}

std::string escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

const TextRun kSpace{" ", false};

}  // namespace

PermissionWarning permissionWarning(const StatusBarInputs& in) {
  if (!in.hasRecordingPermissions)
    return PermissionWarning::screenRecording;
  if (in.remoteControlOn && !in.accessibilityOn)
    return PermissionWarning::accessibility;
  return PermissionWarning::none;
}

PermissionWarningKeys permissionWarningKeys(PermissionWarning warning) {
  switch (warning) {
    case PermissionWarning::none:
      return {};
    case PermissionWarning::screenRecording:
      return {"ScreenPermissionRequired", "OpensScreenPermissions", "OpenScreenPermissionsHelp",
              "OpensScreenPermissionsLabel", "OpenScreenPermissionsHint"};
    case PermissionWarning::accessibility:
      return {"AccessibilityPermissionRequired", "OpenRCSettingWindowButton", "OpenAccessibilitySettingsHelp",
              "OpenAccessibilitySettingsLabel", "OpenAccessibilitySettingsHint"};
  }
  return {};
}

ScreenPermissionHelpTexts screenPermissionHelpTexts(const Localize& localize) {
  const std::string quotedSettings = "\"" + localize("OpenSystemSettingsButton") + "\"\n";
  const std::string quotedRelaunch = "\"" + localize("QuitAndRelaunch") + "\"\n";
  return {
      "1. " + replaceAll(localize("FindClickScreenPermission"), "%@", quotedSettings),
      "2. " + localize("FlipToggleInSettings") + ":",
      "*" + replaceAll(localize("AfterFlippingToggle"), "%@", quotedRelaunch),
      localize("OpenSettings"),
  };
}

StatusTextElement statusTextElement(const StatusBarInputs& in) {
  if (!in.hasRecordingPermissions)
    return StatusTextElement::none;
  if ((in.remoteControlOn || in.laserPointerOn) && !in.sessionPaused)
    return StatusTextElement::activity;
  return StatusTextElement::sentence;
}

std::string plainText(const std::vector<TextRun>& runs) {
  std::string text;
  for (const auto& run : runs)
    text += run.text;
  return text;
}

std::string styledText(const std::vector<TextRun>& runs) {
  std::string text;
  for (const auto& run : runs)
    text += run.semibold ? "<b>" + escaped(run.text) + "</b>" : escaped(run.text);
  return text;
}

std::vector<TextRun> statusSentence(const StatusBarInputs& in, const Localize& localize) {
  if (in.sessionPaused)
    return {{localize("SessionPaused"), false}};
  if (!in.screenReachable)
    return {{localize("ScreenNotShared"), false}};
  std::vector<TextRun> runs{
      {localize("Sharing"), false}, kSpace, {localize("Screen") + " " + in.displayName, true}, kSpace};
  if (!in.viewersString.empty()) {
    runs.push_back({localize("with"), false});
    runs.push_back(kSpace);
    runs.push_back({in.viewersString, true});
  }
  return runs;
}

std::vector<TextRun> activityLabel(const StatusBarInputs& in, const Localize& localize) {
  const std::string& agent =
      in.remoteControlOn ? in.remoteControllerAgentString : in.screenLaserPointerAgentString;
  const char* key = in.remoteControlOn ? "HasRemoteControlShort" : "HasScreenAnnotation";
  return {{agent.empty() ? std::string("Agent") : agent, true}, kSpace, {localize(key), false}};
}

StatusTextContent statusTextContent(const StatusBarInputs& in, const Localize& localize) {
  StatusTextContent content;
  content.element = statusTextElement(in);
  switch (content.element) {
    case StatusTextElement::none:
      break;
    case StatusTextElement::sentence: {
      content.runs = statusSentence(in, localize);
      const std::string plain = plainText(content.runs);
      content.tooltips = {plain};
      content.helps = {plain};
      content.accessibilityLabel = plain;
      break;
    }
    case StatusTextElement::activity:
      content.runs = activityLabel(in, localize);
      // Without the "Agent" stand-in: an empty name leaves the leading space.
      if (in.remoteControlOn) {
        content.tooltips.push_back(in.remoteControllerAgentString + " " + localize("HasRemoteControlShort"));
        content.helps.push_back(localize("StatusBarRemoteControlHelp"));
      }
      if (in.laserPointerOn) {
        content.tooltips.push_back(in.screenLaserPointerAgentString + " " + localize("HasScreenAnnotation"));
        content.helps.push_back(localize("StatusBarScreenAnnotationHelp"));
      }
      // The label closest to the text is the one read, as the visible text names remote control first.
      content.accessibilityLabel =
          localize(in.remoteControlOn ? "StatusBarRemoteControlLabel" : "StatusBarScreenAnnotationLabel");
      break;
  }
  return content;
}

std::string displayName(
    std::uint32_t currentDisplayID,
    const std::vector<StreamingDisplay>& displays,
    const std::function<std::optional<std::string>(const StreamingDisplay&)>& screenName) {
  const auto found = std::find_if(displays.begin(), displays.end(), [&](const StreamingDisplay& display) {
    return display.id == currentDisplayID;
  });
  if (found == displays.end())
    return "1";
  if (screenName) {
    if (auto name = screenName(*found); name && !name->empty())
      return *name;
  }
  return std::to_string(found - displays.begin() + 1);
}

StatusButtonsState statusButtons(const StatusBarInputs& in, bool compactStyle) {
  StatusButtonsState state;
  const bool paused = in.sessionPaused;
  const bool control = in.remoteControlOn || in.laserPointerOn;
  // Nothing to pause where the screen cannot be shared.
  state.showPause = in.hasRecordingPermissions && in.screenReachable && !in.onlyFileTransferMode;
  state.showStop = state.showPause && control && in.accessibilityOn && !paused;
  state.spacer = state.showStop && !compactStyle;
  // Joined to the stop button in the compact style: the shared edge is square.
  state.pauseCorners = control && compactStyle && in.accessibilityOn && !paused ? kLeftCorners : kAllCorners;
  state.stopCorners = compactStyle ? kRightCorners : kAllCorners;
  state.pause =
      paused ? StatusButtonKeys{"ResumeSession", "StatusBarResumeHint", "statusbar-tooltip-resume-session"}
             : StatusButtonKeys{"PauseSession", "StatusBarPauseHint", "statusbar-tooltip-pause-session"};
  state.stopsRemoteControl = in.remoteControlOn;
  state.stop = in.remoteControlOn
                   ? StatusButtonKeys{"ButtonStopRemote", "StatusBarDisableRemoteHint",
                                      "statusbar-tooltip-disable-remote-control"}
                   : StatusButtonKeys{"ButtonStopAnnotation", "StatusBarDisableAnnotationsHint",
                                      "statusbar-tooltip-disable-annotations"};
  return state;
}

std::string pauseButtonBackgroundRole(bool paused, bool hovered) {
  if (paused)
    return hovered ? "statusButtonEnableHover" : "statusButtonEnable";
  return hovered ? "statusButtonCancelHover" : "statusButtonCancel";
}

std::string pauseButtonTextRole(bool paused) {
  return paused ? "onStatusButtonEnable" : "onStatusButtonCancel";
}

std::string stopButtonBackgroundRole(bool hovered) {
  return hovered ? "statusButtonCancelHover" : "statusButtonCancel";
}

StatusButtonAction togglePauseAction(bool sessionPaused) {
  return sessionPaused ? StatusButtonAction::resumeSession : StatusButtonAction::pauseSession;
}

StatusButtonAction stopControlAction(bool remoteControlOn, bool laserPointerOn) {
  if (remoteControlOn)
    return StatusButtonAction::stopRemoteControl;
  if (laserPointerOn)
    return StatusButtonAction::stopLaserPointer;
  return StatusButtonAction::none;
}

bool buttonFrameMoved(ButtonFrame& last, const ButtonFrame& reported) {
  if (last == ButtonFrame{}) {
    last = reported;
    return false;
  }
  const bool moved = !(last == reported);
  last = reported;
  return moved;
}

bool showsReconnectIndicator(const StatusBarInputs& in) {
  return in.hasRecordingPermissions && in.reconnecting;
}

std::string proxyDescription(const TransportModel::Proxy& proxy, const ProxyUserSources& users) {
  std::string text = "Proxy: " + proxy.host + ":" + std::to_string(proxy.port);
  std::optional<std::string> username;
  if (users.commandLineUsername && users.commandLinePasswordGiven)
    username = users.commandLineUsername;
  else if (users.storedAccount)
    username = users.storedAccount(proxy.host);
  if (username)
    text += "\nUsername: " + *username;
  return text;
}

StatusIconsState statusIcons(const StatusBarInputs& in,
                             const ProxyUserSources& users,
                             const Localize& localize) {
  StatusIconsState state;
  state.visible = in.hasRecordingPermissions;
  if (!state.visible)
    return state;
  const bool paused = in.sessionPaused;
  state.screenTintRole = paused ? "onWindowGrayIcon" : "onWindowGrayIconActive";
  state.screenTooltipKey = paused ? "statusbar-tooltip-streaming-paused" : "statusbar-tooltip-streaming";
  const bool control = in.remoteControlOn || in.laserPointerOn;
  state.controlTintRole = control ? "onWindowGrayIconActive" : "onWindowGrayIcon";
  if (in.remoteControlOn) {
    state.controlTooltipKey = "statusbar-tooltip-remote-control";
    state.controlLabel = in.remoteControllerAgentString + " " + localize("HasRemoteControlShort");
  } else if (in.laserPointerOn) {
    state.controlTooltipKey = "statusbar-tooltip-annotate";
    state.controlLabel = in.screenLaserPointerAgentString + " " + localize("HasScreenAnnotation");
  } else {
    state.controlTooltipKey = "statusbar-tooltip-no-control";
    state.controlLabel = localize("statusbar-tooltip-no-control");
  }
  state.showsRecording = in.recording && !in.recordingOptOutConfirmed && !paused;
  if (in.proxy)
    state.proxyDescription = proxyDescription(*in.proxy, users);
  return state;
}

StatusBarLayout statusBarLayout(double intrinsicWidth, double frameWidth, double permissionViewWidth) {
  if (intrinsicWidth > frameWidth) {
    return permissionViewWidth > 0 ? StatusBarLayout::twoRowsWithPermission
                                   : StatusBarLayout::twoRowsWithoutPermission;
  }
  return StatusBarLayout::oneRow;
}

double statusBarHeight(double frameWidth, double intrinsicWidth) {
  return frameWidth > intrinsicWidth ? 32 : 64;
}

std::optional<double> frameWidthAfterReport(double w, double frameWidth, double intrinsicWidth) {
  if ((frameWidth > intrinsicWidth && intrinsicWidth > w) ||
      (intrinsicWidth > frameWidth && w > intrinsicWidth))
    return w;
  return std::nullopt;
}

}  // namespace orvanta
