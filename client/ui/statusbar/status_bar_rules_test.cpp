#include "client/ui/statusbar/status_bar_rules.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace orvanta {
namespace {

const Localize kKeys = [](std::string_view key) { return "T:" + std::string(key); };

StatusBarInputs sharing() {
  StatusBarInputs in;
  in.displayName = "DP-1";
  in.viewersString = "Ann, Bo";
  in.remoteControllerAgentString = "Ann";
  in.screenLaserPointerAgentString = "Bo";
  return in;
}

TEST(StatusBarRulesTest, PermissionWarningPrefersScreenRecording) {
  struct Case {
    bool recording, rc, accessibility, laser, paused;
    PermissionWarning warning;
  };
  const Case cases[] = {
      {false, true, false, false, false, PermissionWarning::screenRecording},
      {true, true, false, false, false, PermissionWarning::accessibility},
      {true, false, false, true, false, PermissionWarning::none},
      {true, true, true, false, false, PermissionWarning::none},
      {true, true, false, false, true, PermissionWarning::accessibility},
  };
  for (const auto& c : cases) {
    StatusBarInputs in;
    in.hasRecordingPermissions = c.recording;
    in.remoteControlOn = c.rc;
    in.accessibilityOn = c.accessibility;
    in.laserPointerOn = c.laser;
    in.sessionPaused = c.paused;
    EXPECT_EQ(permissionWarning(in), c.warning);
  }
  EXPECT_EQ(permissionWarningKeys(PermissionWarning::accessibility).button, "OpenRCSettingWindowButton");
  EXPECT_EQ(permissionWarningKeys(PermissionWarning::screenRecording).text, "ScreenPermissionRequired");
  EXPECT_EQ(permissionWarningKeys(PermissionWarning::none), PermissionWarningKeys{});
}

TEST(StatusBarRulesTest, ScreenPermissionHelpQuotesTheButtonNames) {
  const Localize localize = [](std::string_view key) -> std::string {
    if (key == "FindClickScreenPermission")
      return "Click %@ below";
    if (key == "AfterFlippingToggle")
      return "Then %@";
    return std::string(key);
  };
  const auto help = screenPermissionHelpTexts(localize);
  EXPECT_EQ(help.stepOne, "1. Click \"OpenSystemSettingsButton\"\n below");
  EXPECT_EQ(help.stepTwo, "2. FlipToggleInSettings:");
  EXPECT_EQ(help.note, "*Then \"QuitAndRelaunch\"\n");
}

TEST(StatusBarRulesTest, StatusTextSaysWhatIsSharedOrWhoActs) {
  struct Case {
    const char* name;
    StatusBarInputs in;
    StatusTextElement element;
    std::string plain;
    std::string styled;
    std::vector<std::string> tooltips;
    std::string label;
  };
  auto noPermission = sharing();
  noPermission.hasRecordingPermissions = false;
  noPermission.remoteControlOn = true;
  auto paused = sharing();
  paused.sessionPaused = true;
  paused.remoteControlOn = true;
  auto alone = sharing();
  alone.viewersString.clear();
  auto rc = sharing();
  rc.remoteControlOn = true;
  auto both = rc;
  both.laserPointerOn = true;
  auto laser = sharing();
  laser.laserPointerOn = true;
  auto nameless = rc;
  nameless.remoteControllerAgentString.clear();
  auto markup = sharing();
  markup.viewersString = "<i>&";
  auto wayland = sharing();
  wayland.screenReachable = false;
  auto waylandPaused = wayland;
  waylandPaused.sessionPaused = true;
  const Case cases[] = {
      {"no permission: nothing", noPermission, StatusTextElement::none, "", "", {}, ""},
      {"a screen that cannot be shared is not said to be",
       wayland,
       StatusTextElement::sentence,
       "T:ScreenNotShared",
       "T:ScreenNotShared",
       {"T:ScreenNotShared"},
       "T:ScreenNotShared"},
      {"paused wins there too",
       waylandPaused,
       StatusTextElement::sentence,
       "T:SessionPaused",
       "T:SessionPaused",
       {"T:SessionPaused"},
       "T:SessionPaused"},
      {"paused wins over control",
       paused,
       StatusTextElement::sentence,
       "T:SessionPaused",
       "T:SessionPaused",
       {"T:SessionPaused"},
       "T:SessionPaused"},
      {"sharing with agents",
       sharing(),
       StatusTextElement::sentence,
       "T:Sharing T:Screen DP-1 T:with Ann, Bo",
       "T:Sharing <b>T:Screen DP-1</b> T:with <b>Ann, Bo</b>",
       {"T:Sharing T:Screen DP-1 T:with Ann, Bo"},
       "T:Sharing T:Screen DP-1 T:with Ann, Bo"},
      {"no agents: ends with the space",
       alone,
       StatusTextElement::sentence,
       "T:Sharing T:Screen DP-1 ",
       "T:Sharing <b>T:Screen DP-1</b> ",
       {"T:Sharing T:Screen DP-1 "},
       "T:Sharing T:Screen DP-1 "},
      {"remote control",
       rc,
       StatusTextElement::activity,
       "Ann T:HasRemoteControlShort",
       "<b>Ann</b> T:HasRemoteControlShort",
       {"Ann T:HasRemoteControlShort"},
       "T:StatusBarRemoteControlLabel"},
      {"both: remote control named, both tips",
       both,
       StatusTextElement::activity,
       "Ann T:HasRemoteControlShort",
       "<b>Ann</b> T:HasRemoteControlShort",
       {"Ann T:HasRemoteControlShort", "Bo T:HasScreenAnnotation"},
       "T:StatusBarRemoteControlLabel"},
      {"laser pointer",
       laser,
       StatusTextElement::activity,
       "Bo T:HasScreenAnnotation",
       "<b>Bo</b> T:HasScreenAnnotation",
       {"Bo T:HasScreenAnnotation"},
       "T:StatusBarScreenAnnotationLabel"},
      {"no controller name: Agent shown, the tip keeps the space",
       nameless,
       StatusTextElement::activity,
       "Agent T:HasRemoteControlShort",
       "<b>Agent</b> T:HasRemoteControlShort",
       {" T:HasRemoteControlShort"},
       "T:StatusBarRemoteControlLabel"},
      {"names are escaped in the styled text",
       markup,
       StatusTextElement::sentence,
       "T:Sharing T:Screen DP-1 T:with <i>&",
       "T:Sharing <b>T:Screen DP-1</b> T:with <b>&lt;i&gt;&amp;</b>",
       {"T:Sharing T:Screen DP-1 T:with <i>&"},
       "T:Sharing T:Screen DP-1 T:with <i>&"},
  };
  for (const auto& c : cases) {
    const auto content = statusTextContent(c.in, kKeys);
    EXPECT_EQ(content.element, c.element) << c.name;
    EXPECT_EQ(plainText(content.runs), c.plain) << c.name;
    EXPECT_EQ(styledText(content.runs), c.styled) << c.name;
    EXPECT_EQ(content.tooltips, c.tooltips) << c.name;
    EXPECT_EQ(content.accessibilityLabel, c.label) << c.name;
  }
}

TEST(StatusBarRulesTest, DisplayNameIsTheMonitorsOwnElseItsPlace) {
  // Ids as on X: the numbers of the monitors' atoms, which mean nothing to a person.
  StreamingDisplay left;
  left.id = 312;
  StreamingDisplay right;
  right.id = 287;
  const auto noScreen = [](const StreamingDisplay&) -> std::optional<std::string> { return std::nullopt; };
  const auto unnamed = [](const StreamingDisplay&) -> std::optional<std::string> { return std::string(); };
  const auto named = [](const StreamingDisplay&) -> std::optional<std::string> { return "DELL U2720Q"; };
  struct Case {
    const char* name;
    std::uint32_t shared;
    std::vector<StreamingDisplay> displays;
    std::function<std::optional<std::string>(const StreamingDisplay&)> screenName;
    std::string expected;
  };
  const Case cases[] = {
      {"not in the list", 7, {}, named, "1"},
      {"no screen matches, first", 312, {left, right}, noScreen, "1"},
      {"no screen matches, second", 287, {left, right}, noScreen, "2"},
      {"a screen without a monitor name", 287, {left, right}, unnamed, "2"},
      {"no name lookup at all", 287, {left, right}, nullptr, "2"},
      {"the monitor's name", 287, {left, right}, named, "DELL U2720Q"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(displayName(c.shared, c.displays, c.screenName), c.expected) << c.name;
}

TEST(StatusBarRulesTest, ButtonsFollowPermissionModePauseAndControl) {
  struct Case {
    const char* name;
    bool recording = true, onlyFiles = false, paused = false, rc = false, laser = false, accessibility = true;
    bool compact = true;
    bool showPause, showStop, spacer;
    int pauseCorners, stopCorners;
    std::string pauseText, stopText;
    bool reachable = true;
  };
  const Case cases[] = {
      {"a screen that cannot be shared: nothing to pause", true, false, false, false, false, true, true,
       false, false, false, 15, 10, "PauseSession", "ButtonStopAnnotation", false},
      {"no permission", false, false, false, true, false, true, true, false, false, false, 5, 10,
       "PauseSession", "ButtonStopRemote"},
      {"file transfer only", true, true, false, true, false, true, true, false, false, false, 5, 10,
       "PauseSession", "ButtonStopRemote"},
      {"running alone", true, false, false, false, false, true, true, true, false, false, 15, 10,
       "PauseSession", "ButtonStopAnnotation"},
      {"remote control, compact: joined", true, false, false, true, false, true, true, true, true, false, 5,
       10, "PauseSession", "ButtonStopRemote"},
      {"remote control, spread: spacer, all rounded", true, false, false, true, false, true, false, true,
       true, true, 15, 15, "PauseSession", "ButtonStopRemote"},
      {"remote control without accessibility", true, false, false, true, false, false, true, true, false,
       false, 15, 10, "PauseSession", "ButtonStopRemote"},
      {"paused while controlled", true, false, true, true, false, true, true, true, false, false, 15, 10,
       "ResumeSession", "ButtonStopRemote"},
      {"laser pointer only", true, false, false, false, true, true, true, true, true, false, 5, 10,
       "PauseSession", "ButtonStopAnnotation"},
      {"both: remote control stops first", true, false, false, true, true, true, true, true, true, false, 5,
       10, "PauseSession", "ButtonStopRemote"},
  };
  for (const auto& c : cases) {
    StatusBarInputs in;
    in.hasRecordingPermissions = c.recording;
    in.onlyFileTransferMode = c.onlyFiles;
    in.sessionPaused = c.paused;
    in.remoteControlOn = c.rc;
    in.laserPointerOn = c.laser;
    in.accessibilityOn = c.accessibility;
    in.screenReachable = c.reachable;
    const auto state = statusButtons(in, c.compact);
    EXPECT_EQ(state.showPause, c.showPause) << c.name;
    EXPECT_EQ(state.showStop, c.showStop) << c.name;
    EXPECT_EQ(state.spacer, c.spacer) << c.name;
    EXPECT_EQ(state.pauseCorners, c.pauseCorners) << c.name;
    EXPECT_EQ(state.stopCorners, c.stopCorners) << c.name;
    EXPECT_EQ(state.pause.text, c.pauseText) << c.name;
    EXPECT_EQ(state.stop.text, c.stopText) << c.name;
  }
  EXPECT_EQ(statusButtons(StatusBarInputs{}, true).pause.tooltip, "statusbar-tooltip-pause-session");
}

TEST(StatusBarRulesTest, ButtonActionsAndColours) {
  EXPECT_EQ(togglePauseAction(false), StatusButtonAction::pauseSession);
  EXPECT_EQ(togglePauseAction(true), StatusButtonAction::resumeSession);
  EXPECT_EQ(stopControlAction(true, true), StatusButtonAction::stopRemoteControl);
  EXPECT_EQ(stopControlAction(false, true), StatusButtonAction::stopLaserPointer);
  EXPECT_EQ(stopControlAction(false, false), StatusButtonAction::none);
  EXPECT_EQ(pauseButtonBackgroundRole(false, false), "statusButtonCancel");
  EXPECT_EQ(pauseButtonBackgroundRole(false, true), "statusButtonCancelHover");
  EXPECT_EQ(pauseButtonBackgroundRole(true, false), "statusButtonEnable");
  EXPECT_EQ(pauseButtonBackgroundRole(true, true), "statusButtonEnableHover");
  EXPECT_EQ(pauseButtonTextRole(true), "onStatusButtonEnable");
  EXPECT_EQ(stopButtonBackgroundRole(true), "statusButtonCancelHover");
}

TEST(StatusBarRulesTest, OnlyAMovedFrameAfterTheFirstRestoresFocus) {
  ButtonFrame last;
  EXPECT_FALSE(buttonFrameMoved(last, {10, 5, 80, 20}));  // the first report
  EXPECT_FALSE(buttonFrameMoved(last, {10, 5, 80, 20}));  // unchanged
  EXPECT_TRUE(buttonFrameMoved(last, {10, 5, 95, 20}));
  EXPECT_EQ(last, (ButtonFrame{10, 5, 95, 20}));
}

TEST(StatusBarRulesTest, ReconnectShowsOnlyWithPermission) {
  StatusBarInputs in;
  in.reconnecting = true;
  EXPECT_TRUE(showsReconnectIndicator(in));
  in.hasRecordingPermissions = false;
  EXPECT_FALSE(showsReconnectIndicator(in));
  in.hasRecordingPermissions = true;
  in.reconnecting = false;
  EXPECT_FALSE(showsReconnectIndicator(in));
}

TEST(StatusBarRulesTest, IconsFollowPauseControlRecordingAndProxy) {
  auto in = sharing();
  in.hasRecordingPermissions = false;
  EXPECT_FALSE(statusIcons(in, {}, kKeys).visible);

  in = sharing();
  in.recording = true;
  auto icons = statusIcons(in, {}, kKeys);
  EXPECT_EQ(icons.screenTintRole, "onWindowGrayIconActive");
  EXPECT_EQ(icons.controlTintRole, "onWindowGrayIcon");
  EXPECT_EQ(icons.controlTooltipKey, "statusbar-tooltip-no-control");
  EXPECT_EQ(icons.controlLabel, "T:statusbar-tooltip-no-control");
  EXPECT_TRUE(icons.showsRecording);
  EXPECT_FALSE(icons.proxyDescription);

  in.sessionPaused = true;
  icons = statusIcons(in, {}, kKeys);
  EXPECT_EQ(icons.screenTintRole, "onWindowGrayIcon");
  EXPECT_EQ(icons.screenTooltipKey, "statusbar-tooltip-streaming-paused");
  EXPECT_FALSE(icons.showsRecording);

  in.sessionPaused = false;
  in.recordingOptOutConfirmed = true;
  EXPECT_FALSE(statusIcons(in, {}, kKeys).showsRecording);

  in.remoteControlOn = true;
  in.laserPointerOn = true;
  in.remoteControllerAgentString.clear();
  icons = statusIcons(in, {}, kKeys);
  EXPECT_EQ(icons.controlTooltipKey, "statusbar-tooltip-remote-control");
  EXPECT_EQ(icons.controlLabel, " T:HasRemoteControlShort");
  EXPECT_EQ(icons.controlTintRole, "onWindowGrayIconActive");

  in.remoteControlOn = false;
  icons = statusIcons(in, {}, kKeys);
  EXPECT_EQ(icons.controlTooltipKey, "statusbar-tooltip-annotate");
  EXPECT_EQ(icons.controlLabel, "Bo T:HasScreenAnnotation");
}

TEST(StatusBarRulesTest, ProxyDescriptionNamesTheUserButNeverThePassword) {
  const TransportModel::Proxy proxy{"http", "proxy.local", 3128};
  const auto stored = [](const std::string& host) -> std::optional<std::string> {
    return host == "proxy.local" ? std::optional<std::string>("stored") : std::nullopt;
  };
  struct Case {
    const char* name;
    ProxyUserSources users;
    std::string text;
  };
  const Case cases[] = {
      {"nothing known", {}, "Proxy: proxy.local:3128"},
      {"name and password on the command line",
       {"cli", true, stored},
       "Proxy: proxy.local:3128\nUsername: cli"},
      {"only the name given: the stored account",
       {"cli", false, stored},
       "Proxy: proxy.local:3128\nUsername: stored"},
      {"only the name, nothing stored", {"cli", false, {}}, "Proxy: proxy.local:3128"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(proxyDescription(proxy, c.users), c.text) << c.name;

  auto in = sharing();
  in.proxy = proxy;
  EXPECT_EQ(statusIcons(in, {}, kKeys).proxyDescription, "Proxy: proxy.local:3128");
}

TEST(StatusBarRulesTest, LayoutSwitchesOnlyOnQualifyingWidthReports) {
  struct Case {
    double intrinsic, frame, permission;
    StatusBarLayout layout;
    double height;
  };
  const Case layouts[] = {
      {300, 1e308, 0, StatusBarLayout::oneRow, 32},
      {300, 250, 80, StatusBarLayout::twoRowsWithPermission, 64},
      {300, 250, 0, StatusBarLayout::twoRowsWithoutPermission, 64},
      {300, 300, 0, StatusBarLayout::oneRow, 64},  // equal widths: one row laid out, two rows high
  };
  for (const auto& c : layouts) {
    EXPECT_EQ(statusBarLayout(c.intrinsic, c.frame, c.permission), c.layout) << c.intrinsic << " " << c.frame;
    EXPECT_EQ(statusBarHeight(c.frame, c.intrinsic), c.height) << c.intrinsic << " " << c.frame;
  }

  struct Report {
    double w, frame, intrinsic;
    std::optional<double> next;
  };
  const Report reports[] = {
      {200, 1e308, 0, std::nullopt},    // first pass: the natural width is not stored yet
      {200, 1e308, 300, 200},           // one row no longer fits
      {400, 1e308, 300, std::nullopt},  // one row and still fits
      {350, 200, 300, 350},             // two rows, fits again
      {250, 200, 300, std::nullopt},    // two rows, still too narrow
  };
  for (const auto& r : reports)
    EXPECT_EQ(frameWidthAfterReport(r.w, r.frame, r.intrinsic), r.next)
        << r.w << " " << r.frame << " " << r.intrinsic;
}

}  // namespace
}  // namespace orvanta
