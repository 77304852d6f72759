#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/geometry.h"
#include "client/media/events/streaming_display.h"
#include "client/transport/events/transport_model.h"

namespace orvanta {

// The status bar's rules: which part shows what, with which texts (localisation keys looked up through
// `Localize`), colour roles and shapes. The views only draw what these return.

using Localize = std::function<std::string(std::string_view key)>;

// Everything the five status parts read of the bar's view models, at one moment.
struct StatusBarInputs {
  bool hasRecordingPermissions = true;
  // The desktop's screen can be shared at all (not on a Wayland session).
  bool screenReachable = true;
  bool sessionPaused = false;
  bool remoteControlOn = false;
  bool accessibilityOn = true;
  bool laserPointerOn = false;
  // The session window shows only the file transfer.
  bool onlyFileTransferMode = false;
  bool reconnecting = false;
  std::string viewersString;
  std::string remoteControllerAgentString;
  std::string screenLaserPointerAgentString;
  std::string displayName = "1";
  // The session is recorded (the start-stream answer's setting) and the user did not confirm opting out.
  bool recording = false;
  bool recordingOptOutConfirmed = false;
  std::optional<TransportModel::Proxy> proxy;
};

// --- Permission warning --------------------------------------------------------------------------------
enum class PermissionWarning { none, screenRecording, accessibility };
PermissionWarning permissionWarning(const StatusBarInputs& in);

struct PermissionWarningKeys {
  std::string text;    // warning text and tooltip
  std::string button;  // the button's face
  std::string help;    // the button's hover help
  std::string label;   // the button's accessibility label
  std::string hint;
  bool operator==(const PermissionWarningKeys&) const = default;
};
// Empty keys for `none`.
PermissionWarningKeys permissionWarningKeys(PermissionWarning warning);

// The help's two steps: "1. " + step one, "2. " + step two + ":", and the note "*" + ...; every "%@" of the
// translated texts takes the quoted button name.
struct ScreenPermissionHelpTexts {
  std::string stepOne;
  std::string stepTwo;
  std::string note;
  std::string settingsButton;
  bool operator==(const ScreenPermissionHelpTexts&) const = default;
};
ScreenPermissionHelpTexts screenPermissionHelpTexts(const Localize& localize);

// --- Status text -----------------------------------------------------------------------------------------
enum class StatusTextElement { none, sentence, activity };
StatusTextElement statusTextElement(const StatusBarInputs& in);

// One run of the styled status line; plain separators are runs of their own.
struct TextRun {
  std::string text;
  bool semibold = false;
  bool operator==(const TextRun&) const = default;
};
std::string plainText(const std::vector<TextRun>& runs);
// The runs as Qt's styled text: semibold runs in <b>, every text escaped.
std::string styledText(const std::vector<TextRun>& runs);

std::vector<TextRun> statusSentence(const StatusBarInputs& in, const Localize& localize);
// The remote-control label when remote control is on, else the annotation label; an empty agent name reads
// "Agent" (not localised).
std::vector<TextRun> activityLabel(const StatusBarInputs& in, const Localize& localize);

// What is shown, said and hinted for the status text's element.
struct StatusTextContent {
  StatusTextElement element = StatusTextElement::none;
  std::vector<TextRun> runs;
  // Tooltips from the inside out (the activity element may carry two), help texts likewise, and the spoken
  // label (the outermost one applied).
  std::vector<std::string> tooltips;
  std::vector<std::string> helps;
  std::string accessibilityLabel;
  bool operator==(const StatusTextContent&) const = default;
};
StatusTextContent statusTextContent(const StatusBarInputs& in, const Localize& localize);

// The shared display's name after the localised "Screen": "1" when the display is not in the list, the
// monitor's own name when its screen has one, else its place in the list counted from 1. A display's id is
// no name for a person (on X it is the number of the monitor's atom), nor is the connector's name ("HDMI-1",
// or "screen" on a virtual server, which read "Screen screen").
std::string displayName(std::uint32_t currentDisplayID,
                        const std::vector<StreamingDisplay>& displays,
                        const std::function<std::optional<std::string>(const StreamingDisplay&)>& screenName);

// --- Buttons ---------------------------------------------------------------------------------------------
// Corner sets of a button's shape: 1 top-left, 2 top-right, 4 bottom-left, 8 bottom-right.
inline constexpr int kAllCorners = 15;
inline constexpr int kLeftCorners = 5;
inline constexpr int kRightCorners = 10;

struct StatusButtonKeys {
  std::string text;  // visible text and accessibility label
  std::string hint;
  std::string tooltip;
  bool operator==(const StatusButtonKeys&) const = default;
};

struct StatusButtonsState {
  bool showPause = false;
  bool showStop = false;
  // A 5-point gap before the stop button (only in the spread-out style).
  bool spacer = false;
  int pauseCorners = kAllCorners;
  int stopCorners = kAllCorners;
  StatusButtonKeys pause;
  StatusButtonKeys stop;
  // The stop button stops remote control (else the laser pointer).
  bool stopsRemoteControl = false;
  bool operator==(const StatusButtonsState&) const = default;
};
StatusButtonsState statusButtons(const StatusBarInputs& in, bool compactStyle);

// Background colour roles by state and pointer; the text roles are `onStatusButtonEnable` while paused and
// `onStatusButtonCancel` otherwise.
std::string pauseButtonBackgroundRole(bool paused, bool hovered);
std::string pauseButtonTextRole(bool paused);
std::string stopButtonBackgroundRole(bool hovered);

enum class StatusButtonAction { none, pauseSession, resumeSession, stopRemoteControl, stopLaserPointer };
StatusButtonAction togglePauseAction(bool sessionPaused);
// Remote control wins when both are on.
StatusButtonAction stopControlAction(bool remoteControlOn, bool laserPointerOn);

// VoiceOver's focus is moved off the pause button and back when its frame moved, never on the first report.
using ButtonFrame = RectF;
// Stores `reported` into `last`; true when the focus is to be restored.
bool buttonFrameMoved(ButtonFrame& last, const ButtonFrame& reported);

// --- Reconnect -------------------------------------------------------------------------------------------
bool showsReconnectIndicator(const StatusBarInputs& in);

// --- Icons -----------------------------------------------------------------------------------------------
struct StatusIconsState {
  bool visible = false;
  std::string screenTintRole;
  std::string screenTooltipKey;
  std::string controlTintRole;
  std::string controlTooltipKey;
  std::string controlLabel;  // spoken; already localised
  bool showsRecording = false;
  // The proxy's description, none without a proxy.
  std::optional<std::string> proxyDescription;
  bool operator==(const StatusIconsState&) const = default;
};

// Where a proxy user name may come from: the command line (used when both name and password were given)
// and the stored credentials for the proxy's host.
struct ProxyUserSources {
  std::optional<std::string> commandLineUsername;
  bool commandLinePasswordGiven = false;
  std::function<std::optional<std::string>(const std::string& host)> storedAccount;
};
// "Proxy: host:port", then "\nUsername: name" when a user name is known. Never the password.
std::string proxyDescription(const TransportModel::Proxy& proxy, const ProxyUserSources& users);

StatusIconsState statusIcons(const StatusBarInputs& in,
                             const ProxyUserSources& users,
                             const Localize& localize);

// --- Layout ----------------------------------------------------------------------------------------------
enum class StatusBarLayout { oneRow, twoRowsWithPermission, twoRowsWithoutPermission };
StatusBarLayout statusBarLayout(double intrinsicWidth, double frameWidth, double permissionViewWidth);
// 32 points for one row, 64 for two (note the opposite strict comparison of the layout choice).
double statusBarHeight(double frameWidth, double intrinsicWidth);
// The visible row reported width `w`: the new frame width when the layout must switch, else none.
std::optional<double> frameWidthAfterReport(double w, double frameWidth, double intrinsicWidth);

}  // namespace orvanta
