#include "client/ui/foundation/ov_colors.h"

#include <string>

#include "client/logging/logging.h"
#include "client/ui/foundation/color_scheme_generator.h"

namespace orvanta {

namespace {

// Built-in colour texts are all valid; a failure here would be a typo, shown as magenta rather than a crash.
ColorValue hex(std::string_view text) {
  return ColorValue::fromHexText(text).value_or(ColorValue{1.0, 0.0, 1.0, 1.0});
}

ColorValue hex(std::string_view text, double alpha) {
  ColorValue color = hex(text);
  color.alpha = alpha;
  return color;
}

// Sets `role` from the map's colour text under `key`. A missing key or a text that does not read as a colour
// keeps the role's colour; the generator never produces either, so it is logged as an error.
void setFromMap(const ColorSchemeGenerator::RoleMap& map, const char* key, ColorValue& role) {
  auto found = map.find(key);
  if (found == map.end()) {
    Logging::shared().logger().error(OVColors::kLogComponent,
                                     std::string("Color scheme has no value for ") + key);
    return;
  }
  if (auto color = ColorValue::fromHexText(found->second)) {
    role = *color;
    return;
  }
  Logging::shared().logger().error(OVColors::kLogComponent,
                                   std::string("Color scheme value for ") + key + " is not a color");
}

}  // namespace

OVColors::OVColors(bool highContrast)
    : defaultBrandColor(hex("#FBA757")), defaultAccentColor(hex("#56ABFB")) {
  applyBaseValues();
  if (highContrast)
    applyHighContrastBase();
  else
    applyBrandScheme(defaultBrandColor, defaultAccentColor);
  applyComponentColors();
}

OVColors::OVColors(ColorValue brand, ColorValue accent)
    : defaultBrandColor(hex("#FBA757")), defaultAccentColor(hex("#56ABFB")) {
  applyBaseValues();
  applyBrandScheme(brand, accent);
  applyComponentColors();
}

const std::array<OVColors::Role, OVColors::kRoleCount>& OVColors::roles() {
  static const std::array<Role, kRoleCount> table = {{
#define OV_ROLE_ENTRY(name) {#name, &OVColors::name},
      OV_COLOR_ROLES(OV_ROLE_ENTRY)
#undef OV_ROLE_ENTRY
  }};
  return table;
}

std::optional<ColorValue> OVColors::role(std::string_view name) const {
  for (const Role& entry : roles()) {
    if (entry.name == name)
      return this->*entry.field;
  }
  return std::nullopt;
}

void OVColors::applyBaseValues() {
  highContrast = false;
  const ColorValue white = hex("#FFFFFF");
  for (const Role& entry : roles())
    this->*entry.field = white;
  red = hex("#C32B2B");
  redShade1 = hex("#912622");
  redTint1 = hex("#D96355");
  // Text on the light red and on the mid gray is dark: white would not be readable there. On the light red
  // it is a shade darker than the other dark texts, the nearest that still reads at 4.5:1.
  onRedTint1 = hex("#202020");
  gray = hex("#A3A3A6");
  onGray = hex("#242424");
  // The nearest shade to the mid-dark gray that reads at 4.5:1 as text on the lightest gray.
  grayShade1 = hex("#6E6E73");
  grayShade2 = hex("#3E3E40");
  grayShade3 = hex("#262627");
  grayTint1 = hex("#BEBEC1");
  onGrayTint1 = hex("#333333");
  grayTint2 = hex("#D8D8DA");
  onGrayTint2 = hex("#404040");
  grayTint3 = hex("#F2F2F3");
  onGrayTint3 = hex("#404040");
}

void OVColors::applyBrandScheme(std::optional<ColorValue> brandColor, std::optional<ColorValue> accentColor) {
  if (!brandColor || !accentColor) {
    Logging::shared().logger().log(kLogComponent, LoggerVerbosity::warning,
                                   "Wrong colors passed, using default scheme");
    brandColor = defaultBrandColor;
    accentColor = defaultAccentColor;
  }
  brand = *brandColor;
  accent = *accentColor;

  const auto brandMap = ColorSchemeGenerator::brandPalette(brand.hexString());
  setFromMap(brandMap, "Brand", newBrand);
  setFromMap(brandMap, "BrandVar1", newBrandVar1);
  setFromMap(brandMap, "BrandVar2", newBrandVar2);
  setFromMap(brandMap, "BrandVar3", newBrandVar3);
  setFromMap(brandMap, "BrandVeryLight", newBrandVeryLight);
  setFromMap(brandMap, "BrandOnLight", newBrandOnLight);
  setFromMap(brandMap, "BrandOnLightVar1", newBrandOnLightVar1);
  setFromMap(brandMap, "OnBrand", onNewBrand);
  setFromMap(brandMap, "OnBrandVar1", onNewBrandVar1);
  setFromMap(brandMap, "OnBrandVar2", onNewBrandVar2);
  setFromMap(brandMap, "OnBrandVar3", onNewBrandVar3);
  setFromMap(brandMap, "OnBrandVeryLight", onNewBrandVeryLight);
  setFromMap(brandMap, "OnBrandOnLight", onNewBrandOnLight);
  setFromMap(brandMap, "OnBrandOnLightVar1", onNewBrandOnLightVar1);

  brand = newBrand;
  onBrand = onNewBrand;
  brandShade1 = newBrandVar1;
  onBrandShade1 = onNewBrandVar1;
  brandShade2 = newBrandVar2;
  onBrandShade2 = onNewBrandVar2;
  brandShade3 = newBrandVar3;
  onBrandShade3 = onNewBrandVar3;

  const auto accentMap = ColorSchemeGenerator::accentPalette(accent.hexString());
  setFromMap(accentMap, "Accent", newAccent);
  setFromMap(accentMap, "OnAccent", onNewAccent);
  setFromMap(accentMap, "AccentVar1", newAccentVar1);
  setFromMap(accentMap, "OnAccentVar1", onNewAccentVar1);
  setFromMap(accentMap, "AccentVar2", newAccentVar2);
  setFromMap(accentMap, "OnAccentVar2", onNewAccentVar2);

  accent = newAccent;
  onAccent = onNewAccent;
  accentShade1 = newAccentVar1;
  onAccentShade1 = onNewAccentVar1;
  accentShade2 = newAccentVar2;
  onAccentShade2 = onNewAccentVar2;
}

void OVColors::applyHighContrastBase() {
  highContrast = true;
  brand = hex("#000000");
  onBrand = hex("#FFFFFF");
  brandShade1 = hex("#FFFFFF");
  onBrandShade1 = hex("#0D0D0D");
  brandShade2 = hex("#0D0D0D");
  onBrandShade2 = hex("#FFFFFF");
  brandShade3 = hex("#0D0D0D");
  onBrandShade3 = hex("#FFFFFF");
  accent = hex("#FFFF00");
  onAccent = hex("#000000");
  accentShade1 = hex("#FFFFFF");
  onAccentShade1 = hex("#000000");
  accentShade2 = hex("#000000");
  onAccentShade2 = hex("#FFFFFF");
  red = hex("#01DDFF");
  onRed = hex("#000000");
  redShade1 = hex("#CC0000");
  onRedShade1 = hex("#FFFFFF");
  redTint1 = hex("#E84430");
  onRedTint1 = hex("#000000");
  gray = hex("#202020");
  onGray = hex("#FFFFFF");
  grayShade1 = hex("#6F6F74");
  onGrayShade1 = hex("#FFFFFF");
  grayShade2 = hex("#3E3E40");
  onGrayShade2 = hex("#FFFFFF");
  grayShade3 = hex("#262627");
  onGrayShade3 = hex("#FFFFFF");
  grayTint1 = hex("#BEBEC1");
  onGrayTint1 = hex("#202020");
  grayTint2 = hex("#D8D8DA");
  onGrayTint2 = hex("#202020");
  grayTint3 = hex("#F2F2F3");
  onGrayTint3 = hex("#202020");
}

void OVColors::applyComponentColors() {
  // Each rule reads base roles or component roles set above it, so the order of the lines matters.
  const bool hc = highContrast;
  auto pick = [hc](const ColorValue& ordinary, const ColorValue& highContrastValue) {
    return hc ? highContrastValue : ordinary;
  };

  window = pick(hex("#FFFFFF"), hex("#000000"));
  onWindow = pick(onGrayTint3, hex("#FFFFFF"));
  onWindowHyperlink = pick(hex("#0000EE"), accent);
  windowHeader = pick(brand, hex("#191919"));
  onWindowHeader = pick(onBrand, hex("#FFFFFF"));
  windowBackgroud = pick(brandShade1, hex("#000000"));
  windowBorder = pick(grayTint1, hex("#FFFF00"));
  windowPopupBorder = pick(hex("#FFFF00", 0.0), hex("#FFFF00"));
  windowGray = pick(grayTint3, hex("#202020"));
  onWindowGray = pick(onGrayTint3, hex("#FFFFFF"));
  onWindowGrayIcon = pick(gray, hex("#D4D4D4"));
  onWindowGrayIconActive = pick(accentShade2, hex("#FFFF00"));
  onWindowDanger = pick(red, hex("#01DDFF"));
  windowVeryLightBrandBackground = pick(newBrandVeryLight, window);

  fileTransferDropOverlay = pick(hex("#FFFFFF", 0.7), hex("#000000", 0.7));
  onFileTransferDropOverlay = pick(brand, accent);

  chatAgentBubble = pick(hex("#F2F2F2"), hex("#F2F2F2"));
  chatUserBubble = pick(hex("#E0EDFD"), accent);
  onChatAgentBubble = pick(onWindowGray, brand);
  onChatUserBubble = pick(onWindowGray, brand);
  chatName = pick(onWindowGray, onWindow);
  chatTime = pick(grayShade1, onBrand);
  chatAgentHyperlink = pick(onWindowHyperlink, brand);
  chatUserHyperlink = pick(onWindowHyperlink, brand);
  chatUserIcon = pick(brand, onBrand);

  checkboxActive = pick(window, window);
  checkboxMarkActive = pick(accentShade2, windowBorder);
  checkboxBorderActive = pick(windowBorder, windowBorder);
  checkboxTextActive = pick(onWindow, onWindow);
  checkboxBorderDisabled = pick(windowBorder, hex("#FFFFFF"));
  checkboxTextDisabled = pick(onWindow, onWindow);
  checkboxDisabled = pick(grayTint2, window);
  checkboxMarkDisabled = pick(windowBorder, hex("#FFFFFF"));

  scrollTrack = pick(hex("#FFFFFF", 0.0), hex("#FFFFFF", 0.0));
  scrollTrackHover = pick(grayTint2, hex("#FFFFFF", 0.25));
  scrollThumb = pick(grayTint1, windowBorder);
  scrollThumbHover = pick(grayShade1, windowBorder);

  logViewerBackground = pick(grayTint3, window);
  onLogViewer = pick(onGrayTint3, onWindow);

  tooltip = pick(grayShade3, accent);
  tooltipBorder = pick(grayShade3, accent);
  onTooltip = pick(onGrayShade3, onAccent);

  transferButton = pick(hex("#FFFFFF"), hex("#FFFFFF"));
  onTransferButton = pick(grayShade2, hex("#000000"));
  transferButtonHover = pick(newBrandVeryLight, hex("#FFFFFF"));
  onTransferButtonHover = pick(grayShade3, hex("#000000"));

  headerButton = pick(windowHeader, windowHeader);
  onHeaderButton = pick(onWindowHeader, onWindowHeader);
  headerButtonHover = pick(brandShade2, hex("#6A6A6A"));
  onHeaderButtonHover = pick(onBrandShade2, hex("#FFFFFF"));

  navigation = pick(brandShade1, hex("#000000"));
  onNavigation = pick(onBrandShade1, hex("#FFFFFF"));
  navigationHover = pick(brandShade2, hex("#FFFFFF"));
  onNavigationHover = pick(onBrandShade2, hex("#000000"));
  navigationSelected = pick(brandShade3, hex("#FFFF00"));
  onNavigationSelected = pick(onBrandShade3, hex("#000000"));

  logViewToggleClosed = pick(logViewerBackground, logViewerBackground);
  // The chevron of the log's tab button: the mid gray would be too faint on the light background.
  onLogViewToggleClosed = pick(grayShade1, onLogViewer);
  logViewToggleBorderClosed = pick(windowBorder, windowBorder);
  logViewToggleClosedHover = pick(grayTint3, windowBorder);
  onLogViewToggleClosedHover = pick(onGrayTint3, onRed);
  logViewToggleBorderClosedHover = pick(windowBorder, windowBorder);
  logViewToggleOpened = pick(window, window);
  onLogViewToggleOpened = pick(grayShade1, onWindow);
  logViewToggleOpenedBorder = pick(windowBorder, windowBorder);
  logViewToggleOpenedHover = pick(window, windowBorder);
  onLogViewToggleOpenedHover = pick(onGrayTint3, onRed);
  logViewToggleOpenedBorderHover = pick(windowBorder, windowBorder);

  logViewerButton = pick(hex("#FFFFFF", 0.0), hex("#FFFFFF", 0.0));
  onLogViewerButton = pick(grayShade1, onWindow);
  logViewerButtonHover = pick(grayTint2, onWindow);
  onLogViewerButtonHover = pick(onWindow, window);

  headerCloseButton = pick(windowHeader, windowHeader);
  onHeaderCloseButton = pick(onWindowHeader, onWindowHeader);
  headerCloseButtonHover = pick(red, red);
  onHeaderCloseButtonHover = pick(onRed, onRed);

  buttonPrimary = pick(accent, hex("#000000"));
  buttonPrimaryBorder = pick(accentShade1, accent);
  onButtonPrimary = pick(onAccent, accent);
  buttonPrimaryHover = pick(accentShade1, accent);
  buttonPrimaryHoverBorder = pick(accentShade2, hex("#000000"));
  onButtonPrimaryHover = pick(onAccentShade1, hex("#000000"));
  buttonPrimaryDisabled = pick(grayTint2, hex("#2D2D2D"));
  buttonPrimaryDisabledBorder = pick(grayTint1, hex("#FFFFFF"));
  onButtonPrimaryDisabled = pick(onGrayTint2, hex("#FFFFFF"));

  buttonAttention = pick(redTint1, hex("#000000"));
  buttonAttentionBorder = pick(red, red);
  onButtonAttention = pick(onRedTint1, red);
  buttonAttentionHover = pick(red, red);
  buttonAttentionHoverBorder = pick(redShade1, hex("#000000"));
  onButtonAttentionHover = pick(onRed, hex("#000000"));
  buttonAttentionDisabled = pick(grayTint2, hex("#181818"));
  buttonAttentionDisabledBorder = pick(grayTint1, hex("#FFFFFF"));
  onButtonAttentionDisabled = pick(onGrayTint2, hex("#FFFFFF"));

  buttonSecondary = pick(grayTint3, hex("#000000"));
  buttonSecondaryBorder = pick(grayTint1, hex("#FFFFFF"));
  onButtonSecondary = pick(onGrayTint3, hex("#FFFFFF"));
  buttonSecondaryHover = pick(grayTint1, grayTint3);
  buttonSecondaryHoverBorder = pick(gray, hex("#000000"));
  onButtonSecondaryHover = pick(onGrayTint1, hex("#000000"));
  buttonSecondaryDisabled = pick(grayTint2, grayShade3);
  buttonSecondaryDisabledBorder = pick(grayTint1, hex("#FFFFFF"));
  onButtonSecondaryDisabled = pick(onGrayTint2, hex("#FFFFFF"));

  statusButtonCancel = pick(red, red);
  onStatusButtonCancel = pick(onRed, hex("#202020"));
  statusButtonCancelHover = pick(redShade1, onRedShade1);
  onStatusButtonCancelHover = pick(onRedShade1, hex("#202020"));
  statusButtonEnable = pick(brand, accent);
  onStatusButtonEnable = pick(onBrand, hex("#202020"));
  statusButtonEnableHover = pick(brandShade1, accentShade1);
  onStatusButtonEnableHover = pick(onBrandShade1, hex("#202020"));

  privacyCurtainBackground = pick(grayTint2, grayTint2);
  privacyCurtainForeground = pick(onGrayTint2, onGrayTint2);
}

}  // namespace orvanta
