#include "agent/ui/tarsel_ui_rules.h"

#include <gtest/gtest.h>

namespace tarsel {
namespace {

using C = ClientStateCase;
using G = GroupKeyCase;
using S = SupportAppStatus;

TEST(TarselUiRulesTest, StatusIconIsHealthyOnlyConnectedWithAKeyAndEveryPermission) {
  struct Case {
    bool missing;
    C state;
    G key;
    const char* icon;
  };
  const Case cases[] = {
      {false, C::connected, G::validatedGroupKey, "tarselIcon"},
      {false, C::connected, G::validatingGroupKey, "tarselIcon"},
      {false, C::connected, G::invalidGroupKey, "tarselIcon"},
      {false, C::connected, G::initial, "tarselIconError"},
      {true, C::connected, G::validatedGroupKey, "tarselIconError"},
      {false, C::initial, G::validatedGroupKey, "tarselIconError"},
      {false, C::connecting, G::validatedGroupKey, "tarselIconError"},
      {false, C::doingHandshake, G::validatedGroupKey, "tarselIconError"},
      {false, C::handshakeFailed, G::validatedGroupKey, "tarselIconError"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(statusIconName(c.missing, c.state, c.key), c.icon)
        << c.missing << " " << caseName(c.state) << " " << caseName(c.key);
}

TEST(TarselUiRulesTest, OnlyFileTransferDependsOnTheSession) {
  struct Case {
    S session;
    bool hideUI;
    bool hideUIDisabled;
    bool fileTransfer;
  };
  const Case cases[] = {
      {S::streaming, true, false, true},      {S::streaming, false, false, false},
      {S::streaming, true, true, false},      {S::running, true, false, false},
      {S::awaitsConsent, true, false, false}, {S::notrunning, true, false, false},
      {S::stalled, true, false, false},       {S::unknown, true, false, false},
  };
  for (const auto& c : cases) {
    const auto items = tarselMenuItems(c.session, c.hideUI, c.hideUIDisabled);
    ASSERT_EQ(items.size(), 5u);
    const char* texts[] = {"Configure", "File Transfer", "Check for Updates", "Uninstall", "Quit"};
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].text, texts[i]);
      EXPECT_EQ(items[i].enabled, i == 1 ? c.fileTransfer : true) << items[i].text;
    }
    EXPECT_EQ(items[1].action, TarselMenuAction::fileTransfer);
  }
}

TEST(TarselUiRulesTest, StatusPanelSessionRow) {
  struct Case {
    S session;
    G key;
    C state;
    const char* text;
    const char* icon;
  };
  const char* red = "icon-bar-screen-sharing-red";
  const char* green = "icon-bar-screen-sharing-green";
  const Case cases[] = {
      {S::unknown, G::initial, C::connected, "not started", red},
      {S::notrunning, G::initial, C::initial, "not running. Check group key", red},
      {S::notrunning, G::invalidGroupKey, C::connected, "not running. Check group key", red},
      {S::notrunning, G::validatingGroupKey, C::connected, "not running. Click \"Connect\" at agent portal",
       red},
      {S::notrunning, G::validatedGroupKey, C::connected, "not running. Click \"Connect\" at agent portal",
       red},
      {S::sessionEnded, G::validatedGroupKey, C::connected, "session ended", red},
      {S::awaitsConsent, G::validatedGroupKey, C::connected, "awaiting user consent", red},
      {S::running, G::validatedGroupKey, C::connected, "running (but not streaming yet)", red},
      {S::stalled, G::validatedGroupKey, C::connected, "stalled (connected but not streaming)", red},
      {S::streaming, G::validatedGroupKey, C::connected, "streaming", green},
      {S::streaming, G::validatedGroupKey, C::handshakeFailed, "streaming", green},
      {S::streaming, G::validatedGroupKey, C::connecting, "streaming", red},
      {S::streaming, G::validatedGroupKey, C::initial, "streaming", red},
      {S::streaming, G::validatedGroupKey, C::doingHandshake, "streaming", red},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sessionStatusText(c.session, c.key), c.text);
    EXPECT_EQ(sessionIconName(c.state, c.session), c.icon) << c.text << " " << caseName(c.state);
  }
}

TEST(TarselUiRulesTest, StatusPanelAgentRow) {
  struct Case {
    C state;
    G key;
    AgentStatus status;
    bool retry;
  };
  const Case cases[] = {
      {C::initial, G::initial, {"Awaiting group key...", true}, false},
      {C::initial, G::invalidGroupKey, {"Invalid group key...", true}, false},
      {C::initial, G::validatingGroupKey, {"Preparing...", true}, false},
      {C::initial, G::validatedGroupKey, {"Preparing...", true}, false},
      {C::connecting, G::validatedGroupKey, {"Connecting...", true}, false},
      {C::doingHandshake, G::validatedGroupKey, {"Doing handshake...", true}, false},
      {C::connected, G::validatedGroupKey, {"Connected", false}, false},
      {C::handshakeFailed, G::validatedGroupKey, {"Handshake Failed...", false}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(agentStatus(c.state, c.key), c.status) << caseName(c.state) << " " << caseName(c.key);
    EXPECT_EQ(showsRetry(c.state), c.retry) << caseName(c.state);
  }
}

TEST(TarselUiRulesTest, ConnectionStatusToastTexts) {
  using State = TarselClientModel::TarselClientState;
  struct Case {
    State state;
    const char* text;
  };
  const Case cases[] = {
      {{State::Initial{}}, "Tarsel is preparing to connect..."},
      {{State::Connecting{}}, "Tarsel is connecting..."},
      {{State::DoingHandshake{}}, "Tarsel is doing handshake..."},
      {{State::Connected{}}, "Tarsel is connected..."},
      {{State::HandshakeFailed{{"conflict", TarselSocketHandshakeErrorCode::conflict}}},
       "Could not establish connection with server: conflict"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(connectionStatusText(c.state), c.text);
}

TEST(TarselUiRulesTest, VersionLabelAndPermissionsHeader) {
  EXPECT_EQ(versionLabel("1.4.2", "87"), "Version 1.4.2 (87)");
  EXPECT_EQ(versionLabel(std::nullopt, "87"), "Version -.- (87)");
  EXPECT_EQ(versionLabel(std::nullopt, std::nullopt), "Version -.- (--)");
  EXPECT_EQ(versionLabel("1.0", std::nullopt), "Version 1.0 (--)");
  EXPECT_EQ(permissionsHeader(1), "App is missing 1 permission:");
  EXPECT_EQ(permissionsHeader(2), "App is missing 2 permissions:");
}

TEST(TarselUiRulesTest, AuthModeKeyTrimAndDevelopmentClick) {
  struct Case {
    std::optional<std::string> mode;
    std::optional<std::string> password;
    int expected;
  };
  const Case cases[] = {
      {std::nullopt, "secret", 0},   {"noauth", "secret", 0},   {"native", std::nullopt, 1},
      {"password", std::nullopt, 2}, {"Password", "secret", 2}, {"Password", "", 0},
      {"other", std::nullopt, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(authModeOf(c.mode, c.password), c.expected) << c.mode.value_or("(none)");

  EXPECT_EQ(trimmedGroupKey("  KEY-1\n"), "KEY-1");
  EXPECT_EQ(trimmedGroupKey("\t a b \r\n"), "a b");
  EXPECT_EQ(trimmedGroupKey("   "), "");

  EXPECT_FALSE(togglesDevelopmentMode(false, false, false));
  EXPECT_FALSE(togglesDevelopmentMode(true, false, false));
  EXPECT_FALSE(togglesDevelopmentMode(false, true, true));
  EXPECT_TRUE(togglesDevelopmentMode(true, true, false));
  EXPECT_TRUE(togglesDevelopmentMode(true, false, true));

  EXPECT_EQ(configureWindowOrigin(0, 0, 1920), (WindowOrigin{1050, 20}));
  EXPECT_EQ(configureWindowOrigin(1920, 0, 1280), (WindowOrigin{2330, 20}));
}

}  // namespace
}  // namespace tarsel
