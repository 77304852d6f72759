#include "agent/service/agent_responses.h"

#include <gtest/gtest.h>

namespace tarsel {
namespace {

TEST(AgentResponsesTest, SessionDetailsNeedEveryKeyWithItsType) {
  struct Case {
    const char* json;
    bool decodes;
  };
  const Case cases[] = {
      {R"({"id":"s1","pin":1234,"label":"L","userDescription":"U","extra":[1]})", true},
      {R"({"id":"s1","pin":1234.0,"label":"L","userDescription":"U"})", true},
      {R"({"id":"s1","label":"L","userDescription":"U"})", false},
      {R"({"id":"s1","pin":"1234","label":"L","userDescription":"U"})", false},
      {R"({"id":"s1","pin":12.5,"label":"L","userDescription":"U"})", false},
      {R"({"id":"s1","pin":1e300,"label":"L","userDescription":"U"})", false},
      {R"({"id":"s1","pin":18446744073709551615,"label":"L","userDescription":"U"})", false},
      {R"({"id":1,"pin":1,"label":"L","userDescription":"U"})", false},
      {R"([{"id":"s1"}])", false},
      {"", false},
      {"{", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetSessionDetailsResponse::decode(c.json).has_value(), c.decodes) << c.json;
  EXPECT_EQ(GetSessionDetailsResponse::decode(R"({"id":"s1","pin":1234,"label":"L","userDescription":"U"})"),
            (GetSessionDetailsResponse{"s1", 1234, "L", "U"}));
}

TEST(AgentResponsesTest, GroupKeyAnswerNamesAreCaseSensitive) {
  EXPECT_EQ(ValidateOrgKeyResponse::decode(R"({"id":7,"Name":"Ann","OrganizationId":42})"),
            (ValidateOrgKeyResponse{7, "Ann", 42}));
  EXPECT_FALSE(ValidateOrgKeyResponse::decode(R"({"id":7,"name":"Ann","OrganizationId":42})"));
  EXPECT_FALSE(ValidateOrgKeyResponse::decode(R"({"id":7,"Name":"Ann","organizationId":42})"));
  EXPECT_FALSE(ValidateOrgKeyResponse::decode(R"({"id":"7","Name":"Ann","OrganizationId":42})"));
}

TEST(AgentResponsesTest, ServerTimeAndOptionalAnswers) {
  EXPECT_EQ(GetServerTimeResponse::decode(R"({"unixtime":1700000000123})")->unixtime, 1700000000123);
  EXPECT_FALSE(GetServerTimeResponse::decode(R"({"unixtime":null})"));
  EXPECT_EQ(UploadLogsResponse::decode(R"({"answer":null})"), UploadLogsResponse{});
  EXPECT_EQ(UploadLogsResponse::decode(R"({})"), UploadLogsResponse{});
  EXPECT_EQ(UploadLogsResponse::decode(R"({"answer":"ok"})")->answer, "ok");
  EXPECT_FALSE(UploadLogsResponse::decode(R"({"answer":3})"));
  EXPECT_EQ(UnregisterDeviceResponse::decode(R"({"answer":null})"), UnregisterDeviceResponse{});
  EXPECT_FALSE(UnregisterDeviceResponse::decode("null"));
}

}  // namespace
}  // namespace tarsel
