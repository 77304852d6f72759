#include "client/backend/support_records.h"

#include <functional>

#include <gtest/gtest.h>

#include "base/base64.h"

namespace orvanta {
namespace {

using json = nlohmann::json;

// A complete configuration as the discovery answer carries it.
json completeConfig() {
  return json::parse(R"({
    "pin": 123456789,
    "sessionfeatures": {"screenshot": true, "privacycurtain": false, "auto_close_file_retention": "keep",
                        "laserpointer": true, "chat": true, "filetransfer": "push", "remotecontrol": true,
                        "whiteboard": true, "show_license_agreement": false, "focusonchat": true,
                        "record_opt_out_allowed": true, "ai_agent": true},
    "settings": {"startwithrc": true, "recording": false},
    "id": "rs-session-1",
    "branding": {"app_name": "Acme Help",
                 "branding_data": {"logo": "data:image/png;base64,iVBORw0KGgo=",
                                   "colors": [{"name": "brand", "value": "#112233"}, {"name": "accent"}]}},
    "userDescription": "Ann from Support",
    "OrganizationId": -42,
    "summaryEnabled": true,
    "aiSummaryPrivacy": {"macos_blacklist": ["com.bank.app"], "url_blacklist": ["bank.example"]},
    "consent": {"messages": {"en": "Allow?", "de": "Erlauben?"}, "defaultLocale": "de"},
    "validation": {"enabled": true, "common_name_filter": "Acme CA", "eku_filter": "clientAuth",
                   "private_key_filter": true, "issuing_certificate2": "B", "issuing_certificate3": "C",
                   "reject_expired_date": true},
    "platform": "remoteSupport",
    "servers": {"support": {"endpoint": "https://rs.example"}},
    "hostAuthToken": "token"
  })");
}

TEST(SupportRecordsTest, CompleteConfigurationDecodesEveryField) {
  auto config = decodeSupportConfig(completeConfig());
  ASSERT_TRUE(config);
  EXPECT_EQ(config->pin, 123456789);
  EXPECT_EQ(config->sessionFeatures.autoCloseFileRetention, AutoCloseFileRetentionPolicy::keep);
  EXPECT_EQ(config->sessionFeatures.fileTransfer, FileTransferPolicy::push);
  EXPECT_TRUE(config->sessionFeatures.whiteboard);
  EXPECT_TRUE(config->sessionFeatures.aiAgent);
  EXPECT_TRUE(config->settings.startWithRC);
  EXPECT_EQ(config->id, "rs-session-1");
  ASSERT_TRUE(config->branding && config->branding->brandingData);
  EXPECT_EQ(config->branding->appName, "Acme Help");
  EXPECT_EQ(config->branding->brandingData->logo, base64Decode("iVBORw0KGgo="));
  EXPECT_EQ(config->branding->brandingData->colors,
            (std::vector<SupportConfig::BrandingColor>{{"brand", "#112233"}, {"accent", std::nullopt}}));
  EXPECT_EQ(config->userDescription, "Ann from Support");
  EXPECT_EQ(config->organizationId, -42);
  EXPECT_TRUE(config->summaryEnabled);
  EXPECT_EQ(config->aiSummaryPrivacy->blackListProcesses, std::vector<std::string>{"com.bank.app"});
  EXPECT_EQ(config->consent->messages.at("de"), "Erlauben?");
  EXPECT_EQ(config->validation.commonNameFilter, "Acme CA");
  EXPECT_TRUE(config->validation.rejectExpiredDate);
  EXPECT_EQ(config->platform, SessionPlatform::remoteSupport);
  // The text form masks the pin and shows no logo bytes.
  EXPECT_EQ(config->description().find("123456789"), std::string::npos);
  EXPECT_NE(config->description().find("logo: Optional(8 bytes)"), std::string::npos)
      << config->description();
}

TEST(SupportRecordsTest, ConfigurationVariants) {
  struct Case {
    const char* name;
    std::function<void(json&)> change;
    bool decodes;
    std::function<void(const SupportConfig&)> check = [](const SupportConfig&) {};
  };
  const Case cases[] = {
      {"no platform", [](json& j) { j.erase("platform"); }, true,
       [](const SupportConfig& c) { EXPECT_EQ(c.platform, SessionPlatform::remoteSupport); }},
      {"live platform", [](json& j) { j["platform"] = "live"; }, true,
       [](const SupportConfig& c) { EXPECT_EQ(c.platform, SessionPlatform::live); }},
      {"platform in other case", [](json& j) { j["platform"] = "Live"; }, false},
      {"no whiteboard or ai_agent",
       [](json& j) {
         j["sessionfeatures"].erase("whiteboard");
         j["sessionfeatures"].erase("ai_agent");
       },
       true,
       [](const SupportConfig& c) {
         EXPECT_FALSE(c.sessionFeatures.whiteboard);
         EXPECT_FALSE(c.sessionFeatures.aiAgent);
       }},
      {"no focusonchat", [](json& j) { j["sessionfeatures"].erase("focusonchat"); }, false},
      {"pin as text", [](json& j) { j["pin"] = "123456789"; }, false},
      {"pin too large", [](json& j) { j["pin"] = json::parse("18446744073709551615"); }, false},
      {"Boolean as 1", [](json& j) { j["summaryEnabled"] = 1; }, false},
      {"unknown file transfer", [](json& j) { j["sessionfeatures"]["filetransfer"] = "both"; }, false},
      {"empty retention", [](json& j) { j["sessionfeatures"]["auto_close_file_retention"] = ""; }, true,
       [](const SupportConfig& c) {
         EXPECT_EQ(c.sessionFeatures.autoCloseFileRetention, AutoCloseFileRetentionPolicy::unspecified);
       }},
      {"colors missing", [](json& j) { j["branding"]["branding_data"].erase("colors"); }, false},
      {"branding empty", [](json& j) { j["branding"] = json::object(); }, true,
       [](const SupportConfig& c) {
         EXPECT_FALSE(c.branding->appName);
         EXPECT_FALSE(c.branding->brandingData);
       }},
      {"bare Base64 logo", [](json& j) { j["branding"]["branding_data"]["logo"] = "iVBORw0KGgo="; }, true,
       [](const SupportConfig& c) {
         EXPECT_EQ(c.branding->brandingData->logo, base64Decode("iVBORw0KGgo="));
       }},
      {"logo not Base64", [](json& j) { j["branding"]["branding_data"]["logo"] = "not base64!"; }, true,
       [](const SupportConfig& c) { EXPECT_FALSE(c.branding->brandingData->logo); }},
      {"logo missing", [](json& j) { j["branding"]["branding_data"].erase("logo"); }, false},
      {"no common name filter", [](json& j) { j["validation"].erase("common_name_filter"); }, true,
       [](const SupportConfig& c) { EXPECT_FALSE(c.validation.commonNameFilter); }},
      {"no eku filter", [](json& j) { j["validation"].erase("eku_filter"); }, false},
      {"no OrganizationId", [](json& j) { j.erase("OrganizationId"); }, false},
      {"id as a number", [](json& j) { j["id"] = 7; }, false},
      {"no id", [](json& j) { j.erase("id"); }, true, [](const SupportConfig& c) { EXPECT_FALSE(c.id); }},
      {"null optional members",
       [](json& j) {
         j["branding"] = nullptr;
         j["consent"] = nullptr;
       },
       true, [](const SupportConfig& c) { EXPECT_FALSE(c.branding || c.consent); }},
      {"consent message not text", [](json& j) { j["consent"]["messages"]["fr"] = 1; }, false},
      {"blacklist with a number", [](json& j) { j["aiSummaryPrivacy"]["url_blacklist"] = json{1}; }, false},
      {"extra fields everywhere",
       [](json& j) {
         j["extra"] = 1;
         j["sessionfeatures"]["extra"] = "x";
         j["validation"]["extra"] = json::array();
       },
       true},
      {"sessionfeatures not an object", [](json& j) { j["sessionfeatures"] = "on"; }, false},
  };
  for (const auto& c : cases) {
    auto sample = completeConfig();
    c.change(sample);
    auto config = decodeSupportConfig(sample);
    EXPECT_EQ(config.has_value(), c.decodes) << c.name;
    if (config)
      c.check(*config);
  }
  EXPECT_FALSE(decodeSupportConfig(json::array()));
}

TEST(SupportRecordsTest, MinimalLiveConfiguration) {
  const auto live = SupportConfig::minimalLive("live-7");
  EXPECT_EQ(live, SupportConfig::minimalLive("live-7"));
  EXPECT_NE(live, SupportConfig::minimalLive("live-8"));
  EXPECT_EQ(live.pin, 0);
  EXPECT_EQ(live.id, "live-7");
  EXPECT_EQ(live.platform, SessionPlatform::live);
  EXPECT_EQ(live.sessionFeatures.autoCloseFileRetention, AutoCloseFileRetentionPolicy::keep);
  EXPECT_EQ(live.sessionFeatures.fileTransfer, FileTransferPolicy::disabled);
  EXPECT_TRUE(live.sessionFeatures.screenshot && live.sessionFeatures.remoteControl &&
              live.sessionFeatures.chat);
  EXPECT_FALSE(live.sessionFeatures.whiteboard || live.sessionFeatures.aiAgent);
  EXPECT_EQ(live.consent->messages, (std::map<std::string, std::string>{{"en", "Connect to Live session"}}));
  EXPECT_EQ(live.consent->defaultLocale, "en");
  EXPECT_FALSE(live.validation.enabled);
  EXPECT_EQ(live.validation.ekuFilter, "");
}

json completeSupportData() {
  return json::parse(R"({
    "message": null,
    "settings": {"recording": true},
    "meeting_start_time": 1700000000000,
    "hostAuthToken": "host-secret",
    "userDescription": "Ann",
    "config": {
      "filetransfer": {"blacklist": "exe, dmg"},
      "sessionfeatures": {"auto_close_duration": 30, "filetransfer": "full", "auto_close_file_retention": "delete",
                          "rc_interrupt_state": "notify", "select_screen_policy": "agent", "remotecontrol": true,
                          "chat": true, "focusonchat": false, "laserpointer": true, "privacycurtain": false,
                          "recording_options_enabled": 1,
                          "recording_options": {"preference_token": "pref-secret",
                                                "preference_endpoint_url": "https://p.example",
                                                "download_page_url": "https://d.example"}},
      "toggles": {"c_wrtc_mac_performance_optimization": true, "c_wrtc_mac_max_fps": 30,
                  "c_wrtc_mac_video_codec": "vp8", "c_wrtc_mac_min_frame_duration": 16,
                  "c_wrtc_mac_scaling_factor": 0.5}
    }
  })");
}

TEST(SupportRecordsTest, SupportDataDecodesCompleteAndEmpty) {
  auto data = decodeSupportData(completeSupportData());
  ASSERT_TRUE(data);
  EXPECT_FALSE(data->message);
  EXPECT_TRUE(data->settings->recording);
  EXPECT_EQ(data->meeting_start_time, 1700000000000);
  EXPECT_EQ(data->hostAuthToken, "host-secret");
  const auto& features = *data->config->sessionfeatures;
  EXPECT_EQ(features.auto_close_duration, 30);
  EXPECT_EQ(features.auto_close_file_retention, AutoCloseFileRetentionPolicy::delete_);
  EXPECT_EQ(features.rc_interrupt_state, RcInterruptPolicy::notify);
  EXPECT_EQ(features.select_screen_policy, SelectScreenPolicy::agent);
  EXPECT_TRUE(features.recording_options_enabled);
  EXPECT_EQ(features.recording_options->downloadPageURL, "https://d.example");
  EXPECT_EQ(data->config->toggles->c_wrtc_mac_scaling_factor, 0.5f);
  EXPECT_EQ(data->config->filetransfer->blacklist, "exe, dmg");
  const auto text = data->description();
  EXPECT_EQ(text.find("host-secret"), std::string::npos);
  EXPECT_EQ(text.find("pref-secret"), std::string::npos);

  auto empty = decodeSupportData(json::object());
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, SupportData{});
  EXPECT_FALSE(empty->meeting_start_time);
}

TEST(SupportRecordsTest, SupportDataVariants) {
  struct Case {
    const char* name;
    std::function<void(json&)> change;
    bool decodes;
    std::function<void(const SupportData&)> check = [](const SupportData&) {};
  };
  auto features = [](json& j) -> json& { return j["config"]["sessionfeatures"]; };
  const Case cases[] = {
      {"no auto_close_duration", [&](json& j) { features(j).erase("auto_close_duration"); }, false},
      {"no chat", [&](json& j) { features(j).erase("chat"); }, false},
      {"no retention", [&](json& j) { features(j).erase("auto_close_file_retention"); }, false},
      {"retention empty", [&](json& j) { features(j)["auto_close_file_retention"] = ""; }, true},
      {"retention unspecified", [&](json& j) { features(j)["auto_close_file_retention"] = "unspecified"; },
       false},
      {"chat as 1", [&](json& j) { features(j)["chat"] = 1; }, false},
      {"recording 1", [](json& j) { j["settings"]["recording"] = 1; }, true,
       [](const SupportData& d) { EXPECT_TRUE(d.settings->recording); }},
      {"recording 0", [](json& j) { j["settings"]["recording"] = 0; }, true,
       [](const SupportData& d) { EXPECT_FALSE(d.settings->recording); }},
      {"recording text", [](json& j) { j["settings"]["recording"] = "true"; }, true,
       [](const SupportData& d) { EXPECT_FALSE(d.settings->recording); }},
      {"recording null", [](json& j) { j["settings"]["recording"] = nullptr; }, true,
       [](const SupportData& d) { EXPECT_FALSE(d.settings->recording); }},
      {"settings empty", [](json& j) { j["settings"] = json::object(); }, true,
       [](const SupportData& d) { EXPECT_FALSE(d.settings->recording); }},
      {"recording options a string", [&](json& j) { features(j)["recording_options"] = "x"; }, true,
       [](const SupportData& d) { EXPECT_FALSE(d.config->sessionfeatures->recording_options); }},
      {"recording options with a number",
       [&](json& j) { features(j)["recording_options"]["preference_token"] = 3; }, true,
       [](const SupportData& d) { EXPECT_FALSE(d.config->sessionfeatures->recording_options); }},
      {"interrupt null", [&](json& j) { features(j)["rc_interrupt_state"] = nullptr; }, true,
       [](const SupportData& d) { EXPECT_FALSE(d.config->sessionfeatures->rc_interrupt_state); }},
      {"interrupt unknown", [&](json& j) { features(j)["rc_interrupt_state"] = "ignore"; }, false},
      {"only the codec toggle",
       [](json& j) {
         j["config"]["toggles"] = {{"c_wrtc_mac_video_codec", "h264"}};
       },
       false},
      {"message as number", [](json& j) { j["message"] = 3; }, false},
      {"start time as text", [](json& j) { j["meeting_start_time"] = "1700000000000"; }, false},
      {"extra fields",
       [&](json& j) {
         j["x"] = 1;
         features(j)["y"] = json::object();
       },
       true},
  };
  for (const auto& c : cases) {
    auto sample = completeSupportData();
    c.change(sample);
    auto data = decodeSupportData(sample);
    EXPECT_EQ(data.has_value(), c.decodes) << c.name;
    if (data)
      c.check(*data);
  }
  // The Live record: only the token and the current time.
  const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  const auto minimal = SupportData::minimal("live-id");
  EXPECT_EQ(minimal.hostAuthToken, "live-id");
  ASSERT_TRUE(minimal.meeting_start_time);
  EXPECT_GE(*minimal.meeting_start_time, before);
  EXPECT_FALSE(minimal.config || minimal.settings || minimal.message);
}

}  // namespace
}  // namespace orvanta
