#include "agent/service/tarsel_socket_messages.h"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <sstream>

#include "agent/service/ov_util_network.h"
#include "agent/service/password_manager.h"
#include "client/framework/system/build_info.h"
#include "base/log/secret_mask.h"

namespace tarsel {
namespace {

Json textOrNull(const std::optional<std::string>& value) {
  return value ? Json(*value) : Json(nullptr);
}

Json textOrEmpty(const std::optional<std::string>& value) {
  return Json(value.value_or(std::string()));
}

constexpr std::array<std::pair<TarselSocketAction, std::string_view>, 7> kActions = {{
    {TarselSocketAction::handshakeResponse, "handshake-response"},
    {TarselSocketAction::initializeSession, "initialize-session"},
    {TarselSocketAction::requestPubkey, "request-pubkey"},
    {TarselSocketAction::setField, "set_field"},
    {TarselSocketAction::keepaliveResponse, "keepalive-response"},
    {TarselSocketAction::connectionCheck, "connection-check"},
    {TarselSocketAction::sendWake, "send_wake"},
}};

std::string unquote(std::string text) {
  if (text.size() >= 2 &&
      ((text.front() == '"' && text.back() == '"') || (text.front() == '\'' && text.back() == '\'')))
    return text.substr(1, text.size() - 2);
  return text;
}

}  // namespace

std::string_view rawValue(TarselSocketAction action) {
  for (const auto& [value, raw] : kActions)
    if (value == action)
      return raw;
  return {};
}

std::optional<TarselSocketAction> tarselSocketAction(std::string_view raw) {
  for (const auto& [value, text] : kActions)
    if (text == raw)
      return value;
  return std::nullopt;
}

std::string_view rawValue(AttendedConsentStatus status) {
  switch (status) {
    case AttendedConsentStatus::userNotPresent:
      return "user-not-present";
    case AttendedConsentStatus::userAcceptedConsent:
      return "user-accepted-consent";
    case AttendedConsentStatus::userDeniedConsent:
      return "user-denied-consent";
    case AttendedConsentStatus::userConsentTimeout:
      return "user-consent-timeout";
  }
  return {};
}

std::string TarselDeviceFacts::osVersionFrom(const std::string& osRelease) {
  std::istringstream lines(osRelease);
  std::string line;
  std::optional<std::string> version;
  std::optional<std::string> versionId;
  while (std::getline(lines, line)) {
    if (line.rfind("VERSION_ID=", 0) == 0)
      versionId = unquote(line.substr(11));
    else if (line.rfind("VERSION=", 0) == 0)
      version = unquote(line.substr(8));
  }
  return versionId ? *versionId : version.value_or(std::string());
}

TarselDeviceFacts TarselDeviceFacts::current() {
  TarselDeviceFacts facts;
  if (std::ifstream file("/etc/os-release"); file) {
    std::stringstream text;
    text << file.rdbuf();
    facts.osVersion = osVersionFrom(text.str());
  }
  facts.localIps = OVUtil::ipAddresses();
  if (auto name = OVUtil::primaryInterfaceName())
    facts.macAddress = OVUtil::macAddress(*name);
  std::array<char, 256> host{};
  if (::gethostname(host.data(), host.size() - 1) == 0 && host[0] != '\0')
    facts.deviceName = std::string(host.data());
  if (const passwd* entry = ::getpwuid(::geteuid()))
    facts.loginName = entry->pw_name ? entry->pw_name : "";
  facts.serialNumber = PasswordManager::readHardwareSerial();
  const auto& build = orvanta::BuildInfo::main();
  facts.clientVersion = build.shortVersion.value_or("-.-") + "." + build.buildVersion.value_or("--");
  return facts;
}

TarselOutgoingMessage buildHandshake(const TarselStoredFields& stored,
                                     const TarselDeviceFacts& device,
                                     std::optional<double> connectedAt,
                                     const std::string& deviceSignature) {
  Json data = Json::object();
  data["uuid"] = textOrEmpty(stored.uuid);
  data["key"] = textOrEmpty(stored.groupKey);
  data["deviceType"] = "desktop";
  data["deviceOsName"] = "Linux";
  data["deviceOsVersion"] = device.osVersion;
  data["deviceLocalIp"] = device.localIps;
  data["deviceBroadcastIp"] = device.localIps;
  data["deviceMACaddress"] = textOrEmpty(device.macAddress);
  data["deviceName"] = device.deviceName.value_or("no-deviceName");
  data["deviceDomain"] = "User: " + device.loginName;
  data["deviceConnectedAt"] = connectedAt ? Json(*connectedAt) : Json(0);
  data["deviceSerialNumber"] = device.serialNumber.value_or("no-deviceSerialNumber");
  data["deviceSignature"] = deviceSignature;
  data["authMethod"] = textOrEmpty(stored.authMode);
  data["capabilities"] = Json::array({"handles-session-prompt-policy"});
  data["clientVersion"] = device.clientVersion;
  TarselOutgoingMessage out;
  out.message = Json{{"action", "handshake"}, {"data", data}};
  out.logged = out.message;
  out.logged["data"]["key"] = stored.groupKey ? platform::maskSecret(*stored.groupKey) : std::string();
  return out;
}

Json buildKeepAlive(const TarselStoredFields& stored) {
  return Json{{"action", "keepalive"},
              {"data",
               {{"uuid", textOrNull(stored.uuid)},
                {"label", textOrNull(stored.label)},
                {"tags", textOrNull(stored.tags)},
                {"enableLog", textOrNull(stored.enableLog)},
                {"uploadLog", textOrNull(stored.uploadLog)}}}};
}

Json buildAuthValidation(const TarselStoredFields& stored,
                         const Json& request,
                         int code,
                         bool screenRecordingAllowed,
                         bool remoteControlAllowed) {
  return Json{{"action", "auth-validation"},
              {"data",
               {{"uuid", textOrNull(stored.uuid)},
                {"apConnectionId", textOrNull(textField(request, "apConnectionId"))}}},
              {"response",
               {{"code", code},
                {"screenRecordingAllowed", screenRecordingAllowed},
                {"remoteControlAllowed", remoteControlAllowed}}}};
}

Json buildAttendedConsent(const TarselStoredFields& stored, AttendedConsentStatus status) {
  return Json{{"action", "attended-consent"},
              {"data", {{"uuid", textOrNull(stored.uuid)}, {"status", std::string(rawValue(status))}}}};
}

Json buildConnectionCheckResponse(const TarselStoredFields& stored, const Json& request) {
  return Json{
      {"action", "connection-check-response"},
      {"response", {{"apConnectionId", textOrEmpty(textField(request, "apConnectionId"))}, {"code", 200}}},
      {"data", {{"uuid", textOrEmpty(stored.uuid)}, {"connected", true}}}};
}

Json buildChallengeSetPubkey(const TarselStoredFields& stored,
                             const std::string& publicKey,
                             const std::string& apConnectionId) {
  const std::string pem = "-----BEGIN PUBLIC KEY-----\n" + publicKey + "\n-----END PUBLIC KEY-----";
  return Json{{"action", "challenge-set-pubkey"},
              {"data", {{"uuid", textOrNull(stored.uuid)}, {"apConnectionId", apConnectionId}, {"pk", pem}}},
              {"response", {{"code", 200}}}};
}

std::optional<ReceivedClientMessage> decodeClientMessage(const Json& items) {
  if (!items.is_array() || items.empty() || !items[0].is_object())
    return std::nullopt;
  const Json& message = items[0];
  ReceivedClientMessage received;
  received.actionName = textField(message, "action").value_or("unknown");
  if (!textField(message, "action"))
    received.actionName = "unknown";
  received.action = tarselSocketAction(received.actionName);
  Json logged = message;
  if (auto data = logged.find("data"); data != logged.end() && data->is_object())
    data->erase("authData");
  received.logText = traceText(logged);
  if (received.action) {
    const bool answer = *received.action == TarselSocketAction::handshakeResponse ||
                        *received.action == TarselSocketAction::keepaliveResponse;
    auto payload = message.find(answer ? "response" : "data");
    if (payload != message.end() && payload->is_object())
      received.payload = *payload;
  }
  return received;
}

std::optional<int64_t> integerCode(const Json& payload) {
  if (!payload.is_object())
    return std::nullopt;
  auto code = payload.find("code");
  if (code == payload.end())
    return std::nullopt;
  if (code->is_number_integer())
    return code->get<int64_t>();
  return std::nullopt;
}

std::optional<std::string> textField(const Json& object, const char* key) {
  if (!object.is_object())
    return std::nullopt;
  auto found = object.find(key);
  if (found == object.end() || !found->is_string())
    return std::nullopt;
  return found->get<std::string>();
}

std::string traceText(const Json& message) {
  // ordered_json keeps the arrival order; the trace shows keys sorted.
  nlohmann::json sorted =
      nlohmann::json::parse(message.dump(-1, ' ', false, Json::error_handler_t::replace), nullptr, false);
  return sorted.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace tarsel
