#include "client/ui/dialogs/consent_rules.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using T = ConsentToken;

std::string keyText(std::string_view key) {
  if (key == "ConsentMessage")
    return "wants to help you.";
  return "T:" + std::string(key);
}

TEST(ConsentRulesTest, MessagesAreCutIntoTextAndLinks) {
  struct Case {
    const char* message;
    std::vector<ConsentToken> tokens;
  } cases[] = {
      {"", {}},
      {"No links here.", {T::plain("No links here.")}},
      {"Read https://example.com/terms now",
       {T::plain("Read "), T::link("https://example.com/terms", "https://example.com/terms"),
        T::plain(" now")}},
      {"https://a.example/x starts",
       {T::link("https://a.example/x", "https://a.example/x"), T::plain(" starts")}},
      {"ends with http://b.example",
       {T::plain("ends with "), T::link("http://b.example", "http://b.example")}},
      {"See www.example.com.",
       {T::plain("See "), T::link("www.example.com", "http://www.example.com"), T::plain(".")}},
      {"(details: https://example.com/a_(b)) ok",
       {T::plain("(details: "), T::link("https://example.com/a_(b)", "https://example.com/a_(b)"),
        T::plain(") ok")}},
      {"https://x.example https://y.example",
       {T::link("https://x.example", "https://x.example"), T::plain(" "),
        T::link("https://y.example", "https://y.example")}},
      {"Write to help@example.com, please",
       {T::plain("Write to "), T::link("help@example.com", "mailto:help@example.com"), T::plain(", please")}},
      {"HTTPS://LOUD.EXAMPLE", {T::link("HTTPS://LOUD.EXAMPLE", "HTTPS://LOUD.EXAMPLE")}},
      {"not a link: https:// or www.x or user@host",
       {T::plain("not a link: https:// or www.x or user@host")}},
      // "www." with nothing after it, where the sentence's end takes its dot.
      {"www.", {T::plain("www.")}},
      {"Visit www. today", {T::plain("Visit www. today")}},
      {"WWW.!", {T::plain("WWW.!")}},
      {"www..", {T::plain("www..")}},
      {"Gehen Sie zu https://example.de/\xC3\xBC"
       "ber heute",
       {T::plain("Gehen Sie zu "),
        T::link("https://example.de/\xC3\xBC"
                "ber",
                "https://example.de/\xC3\xBC"
                "ber"),
        T::plain(" heute")}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tokenizeConsentMessage(c.message), c.tokens) << c.message;
}

SupportConfig config(bool withConsentTexts, std::optional<std::string> userDescription) {
  SupportConfig result;
  if (withConsentTexts)
    result.consent = SupportConfig::Consent{{{"en", "text"}}, std::nullopt};
  else
    result.consent = SupportConfig::Consent{};  // a record without texts counts as none
  result.userDescription = std::move(userDescription);
  return result;
}

TEST(ConsentRulesTest, TheMessageNamesTheTechnicianOnlyWithoutTheServicesOwnText) {
  struct Case {
    const char* name;
    SupportConfig config;
    const char* message;
  } cases[] = {
      {"own text", config(true, "Sam"), "wants to help you."},
      {"no texts, named", config(false, "Sam"), "Sam wants to help you."},
      {"no texts, empty name", config(false, ""), "T:Agent wants to help you."},
      {"no texts, no name", config(false, std::nullopt), "T:Agent wants to help you."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(consentMessageFor(c.config, keyText), c.message) << c.name;
}

TEST(ConsentRulesTest, TheContentFollowsTheConfigurationAndKeepsItsValuesWithoutOne) {
  const ConsentContent initial = initialConsentContent(keyText);
  EXPECT_TRUE(initial.showLicenseAgreement);
  EXPECT_FALSE(initial.recordSession);
  EXPECT_TRUE(initial.optOutRecordingAllowed);
  EXPECT_FALSE(initial.remoteControl);
  EXPECT_EQ(initial.consentMessage, std::vector<ConsentToken>{T::plain("wants to help you.")});

  SessionModel noConfig;
  EXPECT_EQ(consentContentFor(initial, noConfig, keyText), initial);

  SessionModel model;
  model.sessionConfig = config(false, "Sam https://sam.example");
  model.sessionConfig->settings.recording = true;
  model.sessionConfig->settings.startWithRC = true;
  model.sessionConfig->sessionFeatures.showLicenseAgreement = false;
  model.sessionConfig->sessionFeatures.recordOptOutAllowed = false;
  const ConsentContent content = consentContentFor(initial, model, keyText);
  EXPECT_FALSE(content.showLicenseAgreement);
  EXPECT_TRUE(content.recordSession);
  EXPECT_FALSE(content.optOutRecordingAllowed);
  EXPECT_TRUE(content.remoteControl);
  EXPECT_EQ(content.consentMessagePlain, "Sam https://sam.example wants to help you.");
  EXPECT_EQ(
      content.consentMessage,
      (std::vector<ConsentToken>{T::plain("Sam "), T::link("https://sam.example", "https://sam.example"),
                                 T::plain(" wants to help you.")}));

  // Recording switched on later: the next model carries it.
  model.sessionConfig->settings.recording = false;
  EXPECT_FALSE(consentContentFor(content, model, keyText).recordSession);
}

TEST(ConsentRulesTest, TheRemoteControlNoticeKeepsAnEmptyNameButNotAMissingOne) {
  EXPECT_EQ(remoteControlNotice("Sam", keyText), "Sam T:AcknowledgeSessionStartWithRemoteControl");
  EXPECT_EQ(remoteControlNotice("", keyText), " T:AcknowledgeSessionStartWithRemoteControl");
  EXPECT_EQ(remoteControlNotice(std::nullopt, keyText), "T:Agent T:AcknowledgeSessionStartWithRemoteControl");
}

TEST(ConsentRulesTest, TheWindowGrowsForEachRowAndForALongMessage) {
  struct Case {
    bool record;
    bool remote;
    std::size_t length;
    ConsentWindowSize size;
  } cases[] = {
      {false, false, 10, {400, 300}}, {true, false, 10, {460, 375}}, {false, true, 10, {460, 375}},
      {true, true, 351, {520, 525}},  {true, true, 350, {520, 450}}, {false, false, 351, {400, 375}},
  };
  for (const auto& c : cases) {
    const auto size = consentWindowSize(c.record, c.remote, c.length);
    EXPECT_DOUBLE_EQ(size.width, c.size.width) << c.record << c.remote << c.length;
    EXPECT_DOUBLE_EQ(size.height, c.size.height) << c.record << c.remote << c.length;
  }
  EXPECT_EQ(consentMessageLength({T::plain(std::string(300, 'a')), T::link(std::string(51, 'b'), "u")}),
            351u);
  EXPECT_EQ(licenseAgreementUrl("www.example.com"), "https://www.example.com/web/end-user-license-agreement");
}

HeaderNavigation nav(std::size_t count,
                     std::optional<int> selected,
                     std::optional<int> focused = std::nullopt) {
  return headerMessageChanged(HeaderNavigation{{}, selected, focused.has_value() ? focused : selected},
                              count);
}

TEST(ConsentRulesTest, KeysInTheMessageAreaWalkTheTokensAndLetFocusLeaveAtTheEnds) {
  using K = HeaderKey;
  struct Case {
    const char* name;
    HeaderNavigation before;
    HeaderKey key;
    bool focused;
    std::optional<int> selected;
    bool swallowed;
  } cases[] = {
      {"tab enters at the first token", nav(3, std::nullopt), K::tab, true, 0, true},
      {"tab moves on", nav(3, 0), K::tab, true, 1, true},
      {"tab on the last token leaves", nav(3, 2), K::tab, true, 2, false},
      {"backtab on the first token leaves", nav(3, 0), K::backtab, true, 0, false},
      {"backtab moves back", nav(3, 2), K::backtab, true, 1, true},
      {"backtab from nothing takes the last", nav(3, std::nullopt), K::backtab, true, 2, true},
      {"tab without tokens passes", nav(0, std::nullopt), K::tab, true, std::nullopt, false},
      {"down on the last stays", nav(3, 2), K::down, true, 2, true},
      {"up on the first stays", nav(3, 0), K::up, true, 0, true},
      {"down without tokens is swallowed", nav(0, std::nullopt), K::down, true, std::nullopt, true},
      {"up without tokens is swallowed", nav(0, std::nullopt), K::up, true, std::nullopt, true},
      {"other keys pass", nav(3, 1), K::other, true, 1, false},
      {"nothing while the area lacks focus", nav(3, 1), K::down, false, 1, false},
  };
  for (const auto& c : cases) {
    const auto result = handleHeaderKey(c.before, c.key, c.focused);
    EXPECT_EQ(result.navigation.selected, c.selected) << c.name;
    EXPECT_EQ(result.swallowed, c.swallowed) << c.name;
    if (c.swallowed && c.selected) {
      EXPECT_EQ(result.navigation.focused, c.selected) << c.name;
    }
  }
}

TEST(ConsentRulesTest, FocusAndMessageChangesKeepSelectionInStep) {
  // Entering selects the first token; leaving keeps the selection and drops token focus.
  auto entered = headerAreaFocusChanged(nav(2, std::nullopt), true);
  EXPECT_EQ(entered.selected, 0);
  EXPECT_EQ(entered.focused, 0);
  auto moved = headerTokenFocused(entered, 1);
  EXPECT_EQ(moved.selected, 1);
  auto left = headerAreaFocusChanged(moved, false);
  EXPECT_EQ(left.selected, 1);
  EXPECT_EQ(left.focused, std::nullopt);
  // Focus entering an area without tokens selects nothing.
  EXPECT_EQ(headerAreaFocusChanged(nav(0, std::nullopt), true).selected, std::nullopt);
  // A message without the selected token clears selection and focus; one that still has it keeps it.
  auto shorter = headerMessageChanged(moved, 1);
  EXPECT_EQ(shorter.indices, std::vector<int>{0});
  EXPECT_EQ(shorter.selected, std::nullopt);
  EXPECT_EQ(shorter.focused, std::nullopt);
  EXPECT_EQ(headerMessageChanged(moved, 4).selected, 1);
  // Focus leaving a token does not clear the selection.
  EXPECT_EQ(headerTokenFocused(moved, std::nullopt).selected, 1);
}

}  // namespace
}  // namespace orvanta
