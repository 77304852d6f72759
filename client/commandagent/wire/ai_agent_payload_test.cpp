#include "client/commandagent/wire/ai_agent_payload.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace orvanta::ai_agent_payload {
namespace {

const AIAgentDate kNow = AIAgentDate(std::chrono::duration<double>(1'700'000'000.0));

Json pub(Json item) {
  return Json::array({"powershell", std::move(item)});
}

bool isUpperCaseUUID(const std::string& text) {
  if (text.size() != 36)
    return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-')
        return false;
    } else if (!std::isxdigit(static_cast<unsigned char>(c)) || std::islower(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  return true;
}

TEST(AIAgentPayloadTest, TwoValueFormWithValueDictionaryAndSender) {
  const auto result = parseCommand(pub({{"value", {{"command", "uname -a"}}}, {"s", "conn-7"}}), kNow);
  ASSERT_TRUE(result.request);
  const auto& request = *result.request;
  EXPECT_EQ(request.command, "uname -a");
  EXPECT_TRUE(isUpperCaseUUID(request.jobId)) << request.jobId;
  EXPECT_FALSE(request.role);
  EXPECT_FALSE(request.keepTerminal);
  EXPECT_EQ(request.connectionId, "conn-7");
  EXPECT_EQ(request.commandType, "powershell");
  EXPECT_EQ(request.receivedAt, kNow);
  EXPECT_FALSE(result.unknownKey);

  const auto second = parseCommand(pub({{"command", "ls"}}), kNow);
  ASSERT_TRUE(second.request);
  EXPECT_NE(second.request->jobId, request.jobId);
}

TEST(AIAgentPayloadTest, ListShapes) {
  struct Case {
    const char* name;
    Json data;
    std::optional<std::string> command;
    std::optional<std::string> unknownKey;
  };
  const std::vector<Case> cases = {
      {"three values: key third, item second",
       Json::array({"x", {{"command", "id"}}, "powershell"}),
       "id",
       {}},
      {"three values, second not a dictionary: two-value rule with a usable first value",
       Json::array({"powershell", {{"command", "id"}}, 5}),
       "id",
       {}},
      {"three values, second not a dictionary, first not powershell",
       Json::array({"other", "text", "powershell"}),
       {},
       {}},
      {"three values, third not a text: read as two values",
       Json::array({"powershell", {{"command", "w"}}, 3}),
       "w",
       {}},
      {"one value", Json::array({"powershell"}), {}, {}},
      {"not a list", Json::object({{"command", "id"}}), {}, {}},
      {"key not a text", Json::array({7, {{"command", "id"}}}), {}, {}},
      {"item not a dictionary", Json::array({"powershell", "id"}), {}, {}},
      {"other letter case", Json::array({"PowerShell", {{"command", "id"}}}), {}, "PowerShell"},
      {"value is a text, command on the item", pub({{"value", "x"}, {"command", "df"}}), "df", {}},
      {"empty command", pub({{"command", ""}}), {}, {}},
      {"empty value dictionary", pub({{"value", Json::object()}, {"command", "ignored"}}), {}, {}},
      {"command missing", pub({{"job_id", "J"}}), {}, {}},
      {"numeric command", pub({{"command", 5}}), "5", {}},
  };
  for (const auto& c : cases) {
    const auto result = parseCommand(c.data, kNow);
    EXPECT_EQ(result.request ? std::optional(result.request->command) : std::nullopt, c.command) << c.name;
    EXPECT_EQ(result.unknownKey, c.unknownKey) << c.name;
  }
}

TEST(AIAgentPayloadTest, LenientFields) {
  const auto request = [](Json fields) {
    fields["command"] = "true";
    auto result = parseCommand(pub(std::move(fields)), kNow);
    EXPECT_TRUE(result.request);
    return result.request.value_or(AIShellCommandRequest{});
  };
  EXPECT_EQ(request({{"job_id", 42}}).jobId, "42");
  EXPECT_EQ(request({{"job_id", "J1"}}).jobId, "J1");
  EXPECT_EQ(request({{"job_id", 18446744073709551615ULL}}).jobId, "18446744073709551615");
  EXPECT_TRUE(request({{"keepterminal", "yes"}}).keepTerminal);
  EXPECT_TRUE(request({{"keepterminal", 1}}).keepTerminal);
  EXPECT_TRUE(request({{"keepterminal", true}}).keepTerminal);
  EXPECT_TRUE(request({{"keepterminal", "  +007"}}).keepTerminal);
  EXPECT_FALSE(request({{"keepterminal", "no"}}).keepTerminal);
  EXPECT_FALSE(request({{"keepterminal", "000"}}).keepTerminal);
  EXPECT_FALSE(request({{"keepterminal", Json::array()}}).keepTerminal);
  EXPECT_EQ(request({{"maxlines", " 10"}}).maxLines, std::nullopt);
  EXPECT_EQ(request({{"maxlines", "10"}}).maxLines, 10);
  EXPECT_EQ(request({{"maxlines", "-3"}}).maxLines, -3);
  EXPECT_EQ(request({{"maxlines", "+3"}}).maxLines, 3);
  EXPECT_EQ(request({{"maxlines", "3x"}}).maxLines, std::nullopt);
  EXPECT_EQ(request({{"maxlines", ""}}).maxLines, std::nullopt);
  EXPECT_EQ(request({{"maxlines", "9223372036854775807"}}).maxLines, 9223372036854775807LL);
  EXPECT_EQ(request({{"maxlines", "9223372036854775808"}}).maxLines, std::nullopt);
  EXPECT_EQ(request({{"maxlines", "-9223372036854775808"}}).maxLines, INT64_MIN);
  EXPECT_EQ(request({{"top", 2.9}}).top, 2);
  EXPECT_EQ(request({{"top", -2.9}}).top, -2);
  EXPECT_EQ(request({{"top", 1e300}}).top, std::nullopt);
  EXPECT_EQ(request({{"tail", 18446744073709551615ULL}}).tail, std::nullopt);
  EXPECT_EQ(request({{"update_interval_ms", 2500}}).updateIntervalMs, 2500);

  const auto full = request({{"role", "Admin"}, {"cli", "bash"}, {"label", "disk"}});
  EXPECT_EQ(full.role, "Admin");
  EXPECT_TRUE(full.runsElevated());
  EXPECT_EQ(full.cli, "bash");
  EXPECT_EQ(full.label, "disk");
  // "s" is read from the item, not from the command object.
  const auto fromValue = parseCommand(pub({{"value", {{"command", "x"}, {"s", "inner"}}}}), kNow);
  ASSERT_TRUE(fromValue.request);
  EXPECT_FALSE(fromValue.request->connectionId);
}

TEST(AIAgentPayloadTest, ShapeDescriptionHoldsNoValues) {
  const Json data = Json::array({"powershell", {{"value", {{"command", "echo s3cret"}, {"job_id", 4}}}}});
  const auto text = describeShape(data);
  EXPECT_EQ(text, "[string, {value: {command: string, job_id: number}}]");
  EXPECT_EQ(text.find("s3cret"), std::string::npos);
}

AIShellCommandRequest limits(std::optional<std::int64_t> top,
                             std::optional<std::int64_t> tail,
                             std::optional<std::int64_t> maxLines) {
  AIShellCommandRequest request;
  request.top = top;
  request.tail = tail;
  request.maxLines = maxLines;
  return request;
}

TEST(AIAgentPayloadTest, Trimming) {
  const std::string tenLines = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10";
  struct Case {
    const char* name;
    std::string text;
    AIShellCommandRequest request;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"no limits: unchanged", "a\r\nb\n", limits({}, {}, {}), "a\r\nb\n"},
      {"top and tail with a marker", "a\nb\nc\nd\ne\nf", limits(2, 2, {}),
       "a\nb\n--- ... omitted 2 lines ... ---\ne\nf"},
      {"one omitted line still says lines", "a\nb\nc\nd\ne", limits(2, 2, {}),
       "a\nb\n--- ... omitted 1 lines ... ---\nd\ne"},
      {"top and tail covering everything", "a\nb\nc\nd\ne", limits(3, 3, {}), "a\nb\nc\nd\ne"},
      {"top beyond the text", "a\nb", limits(3, {}, {}), "a\nb"},
      {"tail alone", "a\nb\nc", limits({}, 2, {}), "b\nc"},
      {"maxLines 10 on ten lines without a final line feed", tenLines, limits({}, {}, 10), tenLines},
      {"maxLines 10 with a final line feed drops it", tenLines + "\n", limits({}, {}, 10), tenLines},
      {"maxLines 0 gives nothing", tenLines, limits({}, {}, 0), ""},
      {"top 0 gives nothing", tenLines, limits(0, {}, {}), ""},
      {"negative limits count as 0", "a\nb", limits(-1, -5, {}), ""},
      {"marker wins over maxLines", tenLines, limits(2, 2, 3),
       "1\n2\n--- ... omitted 6 lines ... ---\n9\n10"},
      {"maxLines wins over top alone", tenLines, limits(5, {}, 3), "1\n2\n3"},
      {"empty text is one line", "", limits(1, {}, {}), ""},
      {"carriage return and line feed leave an empty line", "a\r\nb\r\nc\r\n", limits(2, {}, {}), "a\n"},
      {"carriage return pairs kept by top", "a\r\nb\r\nc", limits(4, {}, {}), "a\n\nb\n"},
      {"vertical tab, form feed and unicode separators",
       "a\vb\fc\xC2\x85"
       "d\xE2\x80\xA8"
       "e\xE2\x80\xA9"
       "f",
       limits({}, 2, {}), "e\nf"},
      {"huge limits do not overflow", "a\nb", limits(INT64_MAX, INT64_MAX, {}), "a\nb"},
      {"lone lead bytes are not separators", "a\xC2\xE2\x80", limits(1, {}, {}), "a\xC2\xE2\x80"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(trimOutput(c.text, c.request), c.expected) << c.name;
}

TEST(AIAgentPayloadTest, ResultAndStatusArguments) {
  AIShellCommandRequest request;
  request.jobId = "J1";
  EXPECT_EQ(statusArguments(request).dump(), R"({"job_id":"J1","status":"running"})");

  struct Case {
    const char* name;
    std::int32_t exitCode;
    std::string stderrText;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"success", 0, "", R"({"job_id":"J1","exit_code":0,"stdout":"hi\n","stderr":"","success":true})"},
      {"success with stderr: empty stderr, no message", 0, "warn",
       R"({"job_id":"J1","exit_code":0,"stdout":"hi\n","stderr":"","success":true})"},
      {"failure without stderr: no message", 2, "",
       R"({"job_id":"J1","exit_code":2,"stdout":"hi\n","stderr":"","success":false})"},
      {"cancel with stderr: message too", -1, "cancelled",
       R"({"job_id":"J1","exit_code":-1,"stdout":"hi\n","stderr":"cancelled","success":false,"message":"cancelled"})"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(resultArguments(request, c.exitCode, "hi\n", c.stderrText).dump(), c.expected) << c.name;

  // Both streams are trimmed with the same limits; an error trimmed to nothing gives no message.
  request.maxLines = 1;
  EXPECT_EQ(resultArguments(request, 1, "a\nb", "x\ny").dump(),
            R"({"job_id":"J1","exit_code":1,"stdout":"a","stderr":"x","success":false,"message":"x"})");
  request.maxLines = 0;
  EXPECT_FALSE(resultArguments(request, 1, "a", "x").contains("message"));
}

}  // namespace
}  // namespace orvanta::ai_agent_payload
