#pragma once

#include <string>
#include <string_view>

#include "base/geometry.h"
#include "client/control/events/client_model.h"
#include "client/ui/foundation/window_size_option.h"

namespace orvanta {

// The screens of the main window, one per client state (several states share one).
enum class ClientScreenKind {
  disconnected,
  sessionEnded,
  offline,
  initial,
  prompt,
  progress,
  consent,
  defaultView,
  session,
};

// What the root view builds for a client state. `branch` names the place of the screen in the view tree:
// a change of state that keeps the branch keeps the screen and everything it owns (the session screen across
// the end-session confirmation, the disconnected screen into the countdown); any other change builds a new
// screen, also between two progress screens.
struct ClientScreenChoice {
  ClientScreenKind kind = ClientScreenKind::defaultView;
  std::string_view branch;
  // Progress screens only: the message's localisation key ("" = the progress screen's default message),
  // and whether the session code and "..." follow it.
  std::string_view messageKey{};
  bool messageShowsCode = false;
  // The consent screen is laid out at the largest text size.
  bool largestTextSize = false;

  bool operator==(const ClientScreenChoice&) const = default;
};

ClientScreenChoice clientScreenFor(const ClientModel::ClientState& state);

std::string_view screenName(ClientScreenKind kind);

// The progress screen's text: the default (the localised "ConnectingShort") without a key; the localised key,
// a blank, the code and "..." for discovery; the localised key and "..." otherwise. `localized` is the
// translation of `choice.messageKey`.
std::string progressMessage(const ClientScreenChoice& choice,
                            const std::string& localized,
                            const std::string& defaultMessage,
                            const std::string& sessionPin);

// What a screen asks of the main window when it appears. Screens without wishes (the initial placeholder, the
// plain window fill) keep the size, lose the resizable bit and show no application name.
struct ClientScreenTraits {
  WindowSizeOption windowSize;
  bool resizable = false;
  bool showsTitle = false;
};

// The session screen's window: 600 x 450 points, always.
inline constexpr double kSessionWindowWidth = 600;
inline constexpr double kSessionWindowHeight = 450;
// The home pane's window.
inline constexpr double kHomeWindowWidth = 400;
inline constexpr double kHomeWindowHeight = 450;

ClientScreenTraits screenTraits(ClientScreenKind kind);

// The title-bar row of the screen frame: as high as the window's title bar (frame height minus content
// height); 28.5 points without a main window, or while the window manager has not told its frame (no
// decorations yet, or none at all). Room for the window's own buttons comes before the high-contrast button.
struct WindowButtonMetrics {
  double leadingInset = 41;
  double buttonWidth = 12;
  double buttonHeight = 12;
};
inline constexpr double kDefaultTitleBarHeight = 28.5;
double titleBarHeight(bool hasMainWindow, double frameHeight, double contentHeight);

// The modal notification's sheet: its content's fitting size when both sides exceed 1 point, else 360 x 270
// (each side 6 points larger in high contrast, for the border).
using SheetSize = SizeF;
SheetSize notificationSheetSize(double fittingWidth, double fittingHeight, bool highContrast);

}  // namespace orvanta
