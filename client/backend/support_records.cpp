#include "client/backend/support_records.h"

#include <cmath>
#include <limits>

#include "base/base64.h"
#include "client/backend/backend_responses.h"

namespace orvanta {

namespace {

using json = nlohmann::json;

// Reads the members of one JSON object; the first failure sticks and makes the caller drop the record.
class Reader {
 public:
  explicit Reader(const json& object) : object_(object), ok_(object.is_object()) {}

  bool ok() const { return ok_; }

  // Nothing (without failing) when absent or null.
  const json* optionalMember(const char* key) {
    if (!ok_)
      return nullptr;
    auto found = object_.find(key);
    if (found == object_.end() || found->is_null())
      return nullptr;
    return &*found;
  }
  const json* requiredMember(const char* key) {
    const json* member = optionalMember(key);
    if (member == nullptr)
      ok_ = false;
    return member;
  }

  bool boolean(const char* key, bool& out) { return assign(requiredMember(key), out); }
  void optionalBoolean(const char* key, bool& out) {
    if (const json* member = optionalMember(key))
      assign(member, out);
  }
  void integer(const char* key, int64_t& out) { assign(requiredMember(key), out); }
  template <typename T>
  void optional(const char* key, std::optional<T>& out) {
    if (const json* member = optionalMember(key)) {
      T value{};
      if (assign(member, value))
        out = std::move(value);
    }
  }
  void text(const char* key, std::string& out) { assign(requiredMember(key), out); }

  // Read leniently: a Boolean, else a whole number (not 0 is true); anything else, absent or null is false.
  bool lenientBoolean(const char* key) {
    auto found = object_.find(key);
    if (found == object_.end())
      return false;
    if (found->is_boolean())
      return found->get<bool>();
    int64_t number = 0;
    return toInteger(*found, number) && number != 0;
  }

  template <typename Enum, size_t N>
  void enumeration(const json* member, const std::array<std::string_view, N>& names, Enum& out) {
    if (member == nullptr)
      return;
    if (!member->is_string()) {
      fail();
      return;
    }
    auto value = caseFromRawValue<Enum>(names, member->get_ref<const std::string&>());
    if (!value) {
      fail();
      return;
    }
    out = *value;
  }

  bool fail() {
    ok_ = false;
    return false;
  }

  static bool toInteger(const json& value, int64_t& out) {
    if (value.is_number_unsigned()) {
      if (value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return false;
      out = static_cast<int64_t>(value.get<uint64_t>());
      return true;
    }
    if (value.is_number_integer()) {
      out = value.get<int64_t>();
      return true;
    }
    if (value.is_number_float()) {
      const double number = value.get<double>();
      if (std::trunc(number) != number || number < -9.2e18 || number > 9.2e18)
        return false;
      out = static_cast<int64_t>(number);
      return true;
    }
    return false;
  }

 private:
  bool assign(const json* member, bool& out) {
    if (member == nullptr)
      return false;
    if (!member->is_boolean())
      return fail();
    out = member->get<bool>();
    return true;
  }
  bool assign(const json* member, int64_t& out) {
    if (member == nullptr)
      return false;
    if (!toInteger(*member, out))
      return fail();
    return true;
  }
  bool assign(const json* member, float& out) {
    if (member == nullptr)
      return false;
    if (!member->is_number())
      return fail();
    out = member->get<float>();
    return true;
  }
  bool assign(const json* member, std::string& out) {
    if (member == nullptr)
      return false;
    if (!member->is_string())
      return fail();
    out = member->get<std::string>();
    return true;
  }
  bool assign(const json* member, std::vector<std::string>& out) {
    if (member == nullptr)
      return false;
    if (!member->is_array())
      return fail();
    for (const auto& element : *member) {
      if (!element.is_string())
        return fail();
      out.push_back(element.get<std::string>());
    }
    return true;
  }
  bool assign(const json* member, std::map<std::string, std::string>& out) {
    if (member == nullptr)
      return false;
    if (!member->is_object())
      return fail();
    for (const auto& [key, value] : member->items()) {
      if (!value.is_string())
        return fail();
      out[key] = value.get<std::string>();
    }
    return true;
  }

  const json& object_;
  bool ok_;
};

// A nested object: absent or null gives nothing; present, it must decode or the enclosing record fails.
template <typename T, typename Decode>
void nested(Reader& outer, const char* key, std::optional<T>& out, Decode decode) {
  const json* member = outer.optionalMember(key);
  if (member == nullptr)
    return;
  auto value = decode(*member);
  if (!value) {
    outer.fail();
    return;
  }
  out = std::move(value);
}

std::optional<SupportConfig::BrandingData> brandingData(const json& object) {
  Reader r(object);
  SupportConfig::BrandingData data;
  const json* colors = r.requiredMember("colors");
  if (colors != nullptr) {
    if (!colors->is_array())
      return std::nullopt;
    for (const auto& element : *colors) {
      Reader c(element);
      SupportConfig::BrandingColor color;
      c.text("name", color.name);
      c.optional("value", color.value);
      if (!c.ok())
        return std::nullopt;
      data.colors.push_back(std::move(color));
    }
  }
  std::string logo;
  r.text("logo", logo);
  if (!r.ok())
    return std::nullopt;
  // A data address or bare Base64; text that is no Base64 leaves the logo out and is no failure.
  const std::string prefix = "data:image/png;base64,";
  for (size_t at = logo.find(prefix); at != std::string::npos; at = logo.find(prefix, at))
    logo.erase(at, prefix.size());
  data.logo = base64Decode(logo);
  return data;
}

std::optional<SupportConfig::Branding> branding(const json& object) {
  Reader r(object);
  SupportConfig::Branding value;
  r.optional("app_name", value.appName);
  nested(r, "branding_data", value.brandingData, brandingData);
  return r.ok() ? std::optional(std::move(value)) : std::nullopt;
}

std::optional<SupportConfig::SessionFeatures> sessionFeatures(const json& object) {
  Reader r(object);
  SupportConfig::SessionFeatures f;
  r.boolean("screenshot", f.screenshot);
  r.boolean("privacycurtain", f.privacyCurtain);
  r.enumeration(r.requiredMember("auto_close_file_retention"), kAutoCloseFileRetentionRawValues,
                f.autoCloseFileRetention);
  r.boolean("laserpointer", f.laserPointer);
  r.boolean("chat", f.chat);
  r.enumeration(r.requiredMember("filetransfer"), kFileTransferPolicyRawValues, f.fileTransfer);
  r.boolean("remotecontrol", f.remoteControl);
  r.optionalBoolean("whiteboard", f.whiteboard);
  r.boolean("show_license_agreement", f.showLicenseAgreement);
  r.boolean("focusonchat", f.focusOnChat);
  r.boolean("record_opt_out_allowed", f.recordOptOutAllowed);
  r.optionalBoolean("ai_agent", f.aiAgent);
  return r.ok() ? std::optional(f) : std::nullopt;
}

std::optional<SupportConfig::Settings> configSettings(const json& object) {
  Reader r(object);
  SupportConfig::Settings s;
  r.boolean("startwithrc", s.startWithRC);
  r.boolean("recording", s.recording);
  return r.ok() ? std::optional(s) : std::nullopt;
}

std::optional<SupportConfig::Consent> consent(const json& object) {
  Reader r(object);
  SupportConfig::Consent c;
  std::optional<std::map<std::string, std::string>> messages;
  r.requiredMember("messages");
  r.optional("messages", messages);
  r.optional("defaultLocale", c.defaultLocale);
  if (!r.ok() || !messages)
    return std::nullopt;
  c.messages = std::move(*messages);
  return c;
}

std::optional<SupportConfig::AISummaryPrivacy> aiSummaryPrivacy(const json& object) {
  Reader r(object);
  SupportConfig::AISummaryPrivacy p;
  r.optional("macos_blacklist", p.blackListProcesses);
  r.optional("url_blacklist", p.blackListURLs);
  return r.ok() ? std::optional(std::move(p)) : std::nullopt;
}

std::optional<SupportConfig::Validation> validation(const json& object) {
  Reader r(object);
  SupportConfig::Validation v;
  r.boolean("enabled", v.enabled);
  r.optional("common_name_filter", v.commonNameFilter);
  r.text("eku_filter", v.ekuFilter);
  r.boolean("private_key_filter", v.privateKeyFilter);
  r.text("issuing_certificate2", v.issuingCertificate2);
  r.text("issuing_certificate3", v.issuingCertificate3);
  r.boolean("reject_expired_date", v.rejectExpiredDate);
  return r.ok() ? std::optional(std::move(v)) : std::nullopt;
}

template <typename T, typename Decode>
void requiredNested(Reader& outer, const char* key, T& out, Decode decode) {
  std::optional<T> value;
  if (outer.requiredMember(key) == nullptr)
    return;
  nested(outer, key, value, decode);
  if (value)
    out = std::move(*value);
}

// ---- support data ----------------------------------------------------------------------------------------

std::optional<SupportData::Config::Sessionfeatures::RecordingOptions> recordingOptions(const json& object) {
  Reader r(object);
  SupportData::Config::Sessionfeatures::RecordingOptions o;
  r.optional("preference_token", o.preferenceToken);
  r.optional("preference_endpoint_url", o.preferenceEndpointURL);
  r.optional("download_page_url", o.downloadPageURL);
  return r.ok() ? std::optional(std::move(o)) : std::nullopt;
}

std::optional<SupportData::Config::Sessionfeatures> dataSessionfeatures(const json& object) {
  Reader r(object);
  SupportData::Config::Sessionfeatures f;
  r.integer("auto_close_duration", f.auto_close_duration);
  r.optional("filetransfer", f.filetransfer);
  r.enumeration(r.requiredMember("auto_close_file_retention"), kAutoCloseFileRetentionRawValues,
                f.auto_close_file_retention);
  if (const json* member = r.optionalMember("rc_interrupt_state")) {
    RcInterruptPolicy policy{};
    r.enumeration(member, kRcInterruptPolicyRawValues, policy);
    f.rc_interrupt_state = policy;
  }
  if (const json* member = r.optionalMember("select_screen_policy")) {
    SelectScreenPolicy policy{};
    r.enumeration(member, kSelectScreenPolicyRawValues, policy);
    f.select_screen_policy = policy;
  }
  r.boolean("remotecontrol", f.remotecontrol);
  r.boolean("chat", f.chat);
  r.boolean("focusonchat", f.focusonchat);
  r.boolean("laserpointer", f.laserpointer);
  r.boolean("privacycurtain", f.privacycurtain);
  f.recording_options_enabled = r.lenientBoolean("recording_options_enabled");
  // A malformed value only loses the options.
  if (const json* member = r.optionalMember("recording_options"))
    f.recording_options = recordingOptions(*member);
  return r.ok() ? std::optional(std::move(f)) : std::nullopt;
}

std::optional<SupportData::Config::Toggles> toggles(const json& object) {
  Reader r(object);
  SupportData::Config::Toggles t;
  r.boolean("c_wrtc_mac_performance_optimization", t.c_wrtc_mac_performance_optimization);
  r.integer("c_wrtc_mac_max_fps", t.c_wrtc_mac_max_fps);
  r.optional("c_wrtc_mac_video_codec", t.c_wrtc_mac_video_codec);
  r.integer("c_wrtc_mac_min_frame_duration", t.c_wrtc_mac_min_frame_duration);
  std::optional<float> scaling;
  r.requiredMember("c_wrtc_mac_scaling_factor");
  r.optional("c_wrtc_mac_scaling_factor", scaling);
  if (!r.ok() || !scaling)
    return std::nullopt;
  t.c_wrtc_mac_scaling_factor = *scaling;
  return t;
}

std::optional<SupportData::Config::Filetransfer> dataFiletransfer(const json& object) {
  Reader r(object);
  SupportData::Config::Filetransfer f;
  r.optional("blacklist", f.blacklist);
  return r.ok() ? std::optional(std::move(f)) : std::nullopt;
}

std::optional<SupportData::Config> dataConfig(const json& object) {
  Reader r(object);
  SupportData::Config c;
  nested(r, "filetransfer", c.filetransfer, dataFiletransfer);
  nested(r, "sessionfeatures", c.sessionfeatures, dataSessionfeatures);
  nested(r, "toggles", c.toggles, toggles);
  return r.ok() ? std::optional(std::move(c)) : std::nullopt;
}

}  // namespace

std::optional<SupportConfig> decodeSupportConfig(const json& object) {
  Reader r(object);
  SupportConfig config;
  r.integer("pin", config.pin);
  requiredNested(r, "sessionfeatures", config.sessionFeatures, sessionFeatures);
  requiredNested(r, "settings", config.settings, configSettings);
  r.optional("id", config.id);
  nested(r, "branding", config.branding, branding);
  r.optional("userDescription", config.userDescription);
  r.integer("OrganizationId", config.organizationId);
  r.boolean("summaryEnabled", config.summaryEnabled);
  nested(r, "aiSummaryPrivacy", config.aiSummaryPrivacy, aiSummaryPrivacy);
  nested(r, "consent", config.consent, consent);
  requiredNested(r, "validation", config.validation, validation);
  config.platform = SessionPlatform::remoteSupport;
  r.enumeration(r.optionalMember("platform"), kSessionPlatformRawValues, config.platform);
  return r.ok() ? std::optional(std::move(config)) : std::nullopt;
}

std::optional<SupportData> decodeSupportData(const json& object) {
  Reader r(object);
  SupportData data;
  r.optional("message", data.message);
  if (const json* member = r.optionalMember("settings")) {
    if (!member->is_object())
      return std::nullopt;
    data.settings = SupportData::Settings{Reader(*member).lenientBoolean("recording")};
  }
  r.optional("meeting_start_time", data.meeting_start_time);
  r.optional("hostAuthToken", data.hostAuthToken);
  r.optional("userDescription", data.userDescription);
  nested(r, "config", data.config, dataConfig);
  return r.ok() ? std::optional(std::move(data)) : std::nullopt;
}

std::optional<SupportConfigResponse> SupportConfigResponse::fromBody(std::string_view body,
                                                                     const ResponseContext& context) {
  auto value = parseAnswer(decodeSecuredBody(body, context));
  if (value.is_discarded())
    return std::nullopt;
  auto config = decodeSupportConfig(value);
  if (!config)
    return std::nullopt;
  return SupportConfigResponse{std::move(*config)};
}

}  // namespace orvanta
