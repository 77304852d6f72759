#include "agent/service/tarsel_socket_messages.h"

#include <gtest/gtest.h>

namespace tarsel {
namespace {

TarselDeviceFacts device() {
  TarselDeviceFacts facts;
  facts.osVersion = "12";
  facts.localIps = "10.0.0.5,fe80::1%eth0";
  facts.loginName = "ann";
  facts.clientVersion = "1.2.250";
  return facts;
}

TEST(TarselSocketMessagesTest, HandshakeWithNothingStoredSendsEmptyTextsAndDefaults) {
  const auto built = buildHandshake({}, device(), std::nullopt, "SIG");
  const Json& data = built.message["data"];
  EXPECT_EQ(built.message["action"], "handshake");
  EXPECT_EQ(data["uuid"], "");
  EXPECT_EQ(data["key"], "");
  EXPECT_EQ(data["deviceType"], "desktop");
  EXPECT_EQ(data["deviceOsName"], "Linux");
  EXPECT_EQ(data["deviceOsVersion"], "12");
  EXPECT_EQ(data["deviceBroadcastIp"], data["deviceLocalIp"]);
  EXPECT_EQ(data["deviceMACaddress"], "");
  EXPECT_EQ(data["deviceName"], "no-deviceName");
  EXPECT_EQ(data["deviceDomain"], "User: ann");
  EXPECT_EQ(data["deviceConnectedAt"], 0);
  EXPECT_EQ(data["deviceSerialNumber"], "no-deviceSerialNumber");
  EXPECT_EQ(data["deviceSignature"], "SIG");
  EXPECT_EQ(data["authMethod"], "");
  EXPECT_EQ(data["capabilities"], Json::array({"handles-session-prompt-policy"}));
  EXPECT_EQ(data["clientVersion"], "1.2.250");
}

TEST(TarselSocketMessagesTest, HandshakeSendsTheKeyAndLogsItsMaskOnly) {
  TarselStoredFields stored;
  stored.uuid = "U-1";
  stored.groupKey = "GROUPKEY-1234567890";
  stored.authMode = "noauth";
  const auto built = buildHandshake(stored, device(), 1700000000.25, "SIG");
  EXPECT_EQ(built.message["data"]["key"], "GROUPKEY-1234567890");
  EXPECT_EQ(built.message["data"]["deviceConnectedAt"], 1700000000.25);
  const std::string logged = traceText(built.logged);
  EXPECT_EQ(logged.find("GROUPKEY-1234567890"), std::string::npos) << logged;
  EXPECT_NE(logged.find("\"uuid\":\"U-1\""), std::string::npos);
  // Sorted keys in the trace.
  EXPECT_LT(logged.find("\"action\""), logged.find("\"data\""));
  EXPECT_LT(logged.find("\"authMethod\""), logged.find("\"uuid\""));
}

TEST(TarselSocketMessagesTest, MissingStoredValuesAreNullOrEmptyAsEachMessageWants) {
  const TarselStoredFields none;
  EXPECT_EQ(buildKeepAlive(none), (Json{{"action", "keepalive"},
                                        {"data",
                                         {{"uuid", nullptr},
                                          {"label", nullptr},
                                          {"tags", nullptr},
                                          {"enableLog", nullptr},
                                          {"uploadLog", nullptr}}}}));
  EXPECT_EQ(buildAuthValidation(none, Json{{"apConnectionId", 7}}, 400, true, false)["data"],
            (Json{{"uuid", nullptr}, {"apConnectionId", nullptr}}));
  EXPECT_EQ(buildAttendedConsent(none, AttendedConsentStatus::userConsentTimeout)["data"],
            (Json{{"uuid", nullptr}, {"status", "user-consent-timeout"}}));
  EXPECT_EQ(buildConnectionCheckResponse(none, Json{{"apConnectionId", "AP"}}),
            (Json{{"action", "connection-check-response"},
                  {"response", {{"apConnectionId", "AP"}, {"code", 200}}},
                  {"data", {{"uuid", ""}, {"connected", true}}}}));
}

TEST(TarselSocketMessagesTest, PublicKeyTravelsInAGenericPemBlockWithoutTrailingLineFeed) {
  TarselStoredFields stored;
  stored.uuid = "U";
  const auto message = buildChallengeSetPubkey(stored, "MIIBCgKC", "AP-9");
  EXPECT_EQ(message["data"]["pk"], "-----BEGIN PUBLIC KEY-----\nMIIBCgKC\n-----END PUBLIC KEY-----");
  EXPECT_EQ(message["data"]["apConnectionId"], "AP-9");
  EXPECT_EQ(message["response"]["code"], 200);
}

TEST(TarselSocketMessagesTest, ReceivedMessages) {
  struct Case {
    const char* name;
    Json items;
    bool decoded;
    std::string action;
    std::optional<TarselSocketAction> known;
    std::optional<Json> payload;
  };
  const Case cases[] = {
      {"no items", Json::array(), false, "", std::nullopt, std::nullopt},
      {"a text item", Json::array({"x"}), false, "", std::nullopt, std::nullopt},
      {"answers carry their response",
       Json::array({{{"action", "handshake-response"}, {"response", {{"code", 200}}}}}), true,
       "handshake-response", TarselSocketAction::handshakeResponse, Json{{"code", 200}}},
      {"requests carry their data",
       Json::array({{{"action", "set_field"}, {"data", {{"label", "x"}}}, {"response", {{"a", 1}}}}}), true,
       "set_field", TarselSocketAction::setField, Json{{"label", "x"}}},
      {"a list as data is no payload", Json::array({{{"action", "send_wake"}, {"data", Json::array({1})}}}),
       true, "send_wake", TarselSocketAction::sendWake, std::nullopt},
      {"an action that is no text is unknown", Json::array({{{"action", 5}, {"data", Json::object()}}}), true,
       "unknown", std::nullopt, std::nullopt},
      {"an unknown action", Json::array({{{"action", "reboot"}, {"data", Json::object()}}}), true, "reboot",
       std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto received = decodeClientMessage(c.items);
    ASSERT_EQ(received.has_value(), c.decoded);
    if (!received)
      continue;
    EXPECT_EQ(received->actionName, c.action);
    EXPECT_EQ(received->action, c.known);
    EXPECT_EQ(received->payload, c.payload);
  }
}

TEST(TarselSocketMessagesTest, TheTraceOfAReceivedMessageLeavesOutAuthData) {
  const Json items =
      Json::array({{{"action", "initialize-session"},
                    {"data", {{"sessionCode", "123"}, {"authData", {{"password", "TOKEN-SECRET"}}}}}}});
  const auto received = decodeClientMessage(items);
  ASSERT_TRUE(received);
  EXPECT_EQ(received->logText.find("authData"), std::string::npos);
  EXPECT_EQ(received->logText.find("TOKEN-SECRET"), std::string::npos);
  // The payload keeps it for the session request.
  EXPECT_EQ((*received->payload)["authData"]["password"], "TOKEN-SECRET");
}

TEST(TarselSocketMessagesTest, CodesAreIntegersOnly) {
  EXPECT_EQ(integerCode(Json{{"code", 409}}), 409);
  EXPECT_EQ(integerCode(Json{{"code", "409"}}), std::nullopt);
  EXPECT_EQ(integerCode(Json{{"code", 409.5}}), std::nullopt);
  EXPECT_EQ(integerCode(Json::object()), std::nullopt);
  EXPECT_EQ(integerCode(Json::array()), std::nullopt);
}

TEST(TarselSocketMessagesTest, OsVersionFromOsRelease) {
  EXPECT_EQ(
      TarselDeviceFacts::osVersionFrom("NAME=\"Debian\"\nVERSION_ID=\"12\"\nVERSION=\"12 (bookworm)\"\n"),
      "12");
  EXPECT_EQ(TarselDeviceFacts::osVersionFrom("VERSION=\"rolling\"\n"), "rolling");
  EXPECT_EQ(TarselDeviceFacts::osVersionFrom(""), "");
}

TEST(TarselSocketMessagesTest, ActionsRoundTrip) {
  for (auto action : {TarselSocketAction::handshakeResponse, TarselSocketAction::initializeSession,
                      TarselSocketAction::requestPubkey, TarselSocketAction::setField,
                      TarselSocketAction::keepaliveResponse, TarselSocketAction::connectionCheck,
                      TarselSocketAction::sendWake})
    EXPECT_EQ(tarselSocketAction(rawValue(action)), action);
  EXPECT_EQ(tarselSocketAction("Set_Field"), std::nullopt);
}

}  // namespace
}  // namespace tarsel
