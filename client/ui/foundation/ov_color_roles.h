#pragma once

// The colour roles of a palette, in declaration order, as an X-macro: OV_BASE_COLOR_ROLES(X) calls X(name)
// for each of the 54 base roles, OV_COMPONENT_COLOR_ROLES(X) for each of the 113 component roles derived from
// them. Every place that needs one line per role (fields, the role table, the QML palette's properties)
// expands it, so the list exists once.

#define OV_BASE_COLOR_ROLES(X) \
  /* Generated brand roles */  \
  X(newBrand)                  \
  X(newBrandVar1)              \
  X(newBrandVar2)              \
  X(newBrandVar3)              \
  X(newBrandVeryLight)         \
  X(newBrandOnLight)           \
  X(newBrandOnLightVar1)       \
  X(onNewBrand)                \
  X(onNewBrandVar1)            \
  X(onNewBrandVar2)            \
  X(onNewBrandVar3)            \
  X(onNewBrandVeryLight)       \
  X(onNewBrandOnLight)         \
  X(onNewBrandOnLightVar1)     \
  /* Generated accent roles */ \
  X(newAccent)                 \
  X(newAccentVar1)             \
  X(newAccentVar2)             \
  X(onNewAccent)               \
  X(onNewAccentVar1)           \
  X(onNewAccentVar2)           \
  /* Brand */                  \
  X(brand)                     \
  X(onBrand)                   \
  X(brandShade1)               \
  X(onBrandShade1)             \
  X(brandShade2)               \
  X(onBrandShade2)             \
  X(brandShade3)               \
  X(onBrandShade3)             \
  /* Accent */                 \
  X(accent)                    \
  X(onAccent)                  \
  X(accentShade1)              \
  X(onAccentShade1)            \
  X(accentShade2)              \
  X(onAccentShade2)            \
  /* Red */                    \
  X(red)                       \
  X(onRed)                     \
  X(redShade1)                 \
  X(onRedShade1)               \
  X(redTint1)                  \
  X(onRedTint1)                \
  /* Gray */                   \
  X(gray)                      \
  X(onGray)                    \
  X(grayShade1)                \
  X(onGrayShade1)              \
  X(grayShade2)                \
  X(onGrayShade2)              \
  X(grayShade3)                \
  X(onGrayShade3)              \
  X(grayTint1)                 \
  X(onGrayTint1)               \
  X(grayTint2)                 \
  X(onGrayTint2)               \
  X(grayTint3)                 \
  X(onGrayTint3)

#define OV_COMPONENT_COLOR_ROLES(X) \
  /* Window */                      \
  X(window)                         \
  X(onWindow)                       \
  X(onWindowHyperlink)              \
  X(windowHeader)                   \
  X(onWindowHeader)                 \
  X(windowBackgroud)                \
  X(windowBorder)                   \
  X(windowPopupBorder)              \
  X(windowGray)                     \
  X(onWindowGray)                   \
  X(onWindowGrayIcon)               \
  X(onWindowGrayIconActive)         \
  X(onWindowDanger)                 \
  X(windowVeryLightBrandBackground) \
  /* File-transfer drop overlay */  \
  X(fileTransferDropOverlay)        \
  X(onFileTransferDropOverlay)      \
  /* Chat */                        \
  X(chatAgentBubble)                \
  X(chatUserBubble)                 \
  X(onChatAgentBubble)              \
  X(onChatUserBubble)               \
  X(chatName)                       \
  X(chatTime)                       \
  X(chatAgentHyperlink)             \
  X(chatUserHyperlink)              \
  X(chatUserIcon)                   \
  /* Checkbox */                    \
  X(checkboxActive)                 \
  X(checkboxMarkActive)             \
  X(checkboxBorderActive)           \
  X(checkboxTextActive)             \
  X(checkboxBorderDisabled)         \
  X(checkboxTextDisabled)           \
  X(checkboxDisabled)               \
  X(checkboxMarkDisabled)           \
  /* Scroll bar */                  \
  X(scrollTrack)                    \
  X(scrollTrackHover)               \
  X(scrollThumb)                    \
  X(scrollThumbHover)               \
  /* Log viewer */                  \
  X(logViewerBackground)            \
  X(onLogViewer)                    \
  /* Tooltip */                     \
  X(tooltip)                        \
  X(tooltipBorder)                  \
  X(onTooltip)                      \
  /* Transfer button */             \
  X(transferButton)                 \
  X(onTransferButton)               \
  X(transferButtonHover)            \
  X(onTransferButtonHover)          \
  /* Header button */               \
  X(headerButton)                   \
  X(onHeaderButton)                 \
  X(headerButtonHover)              \
  X(onHeaderButtonHover)            \
  /* Navigation */                  \
  X(navigation)                     \
  X(onNavigation)                   \
  X(navigationHover)                \
  X(onNavigationHover)              \
  X(navigationSelected)             \
  X(onNavigationSelected)           \
  /* Log-view toggle */             \
  X(logViewToggleClosed)            \
  X(onLogViewToggleClosed)          \
  X(logViewToggleBorderClosed)      \
  X(logViewToggleClosedHover)       \
  X(onLogViewToggleClosedHover)     \
  X(logViewToggleBorderClosedHover) \
  X(logViewToggleOpened)            \
  X(onLogViewToggleOpened)          \
  X(logViewToggleOpenedBorder)      \
  X(logViewToggleOpenedHover)       \
  X(onLogViewToggleOpenedHover)     \
  X(logViewToggleOpenedBorderHover) \
  /* Log-viewer button */           \
  X(logViewerButton)                \
  X(onLogViewerButton)              \
  X(logViewerButtonHover)           \
  X(onLogViewerButtonHover)         \
  /* Header close button */         \
  X(headerCloseButton)              \
  X(onHeaderCloseButton)            \
  X(headerCloseButtonHover)         \
  X(onHeaderCloseButtonHover)       \
  /* Primary button */              \
  X(buttonPrimary)                  \
  X(buttonPrimaryBorder)            \
  X(onButtonPrimary)                \
  X(buttonPrimaryHover)             \
  X(buttonPrimaryHoverBorder)       \
  X(onButtonPrimaryHover)           \
  X(buttonPrimaryDisabled)          \
  X(buttonPrimaryDisabledBorder)    \
  X(onButtonPrimaryDisabled)        \
  /* Attention button */            \
  X(buttonAttention)                \
  X(buttonAttentionBorder)          \
  X(onButtonAttention)              \
  X(buttonAttentionHover)           \
  X(buttonAttentionHoverBorder)     \
  X(onButtonAttentionHover)         \
  X(buttonAttentionDisabled)        \
  X(buttonAttentionDisabledBorder)  \
  X(onButtonAttentionDisabled)      \
  /* Secondary button */            \
  X(buttonSecondary)                \
  X(buttonSecondaryBorder)          \
  X(onButtonSecondary)              \
  X(buttonSecondaryHover)           \
  X(buttonSecondaryHoverBorder)     \
  X(onButtonSecondaryHover)         \
  X(buttonSecondaryDisabled)        \
  X(buttonSecondaryDisabledBorder)  \
  X(onButtonSecondaryDisabled)      \
  /* Status buttons */              \
  X(statusButtonCancel)             \
  X(onStatusButtonCancel)           \
  X(statusButtonCancelHover)        \
  X(onStatusButtonCancelHover)      \
  X(statusButtonEnable)             \
  X(onStatusButtonEnable)           \
  X(statusButtonEnableHover)        \
  X(onStatusButtonEnableHover)      \
  /* Privacy curtain */             \
  X(privacyCurtainBackground)       \
  X(privacyCurtainForeground)

#define OV_COLOR_ROLES(X) OV_BASE_COLOR_ROLES(X) OV_COMPONENT_COLOR_ROLES(X)
