#include "client/control/reboot/launch_unit.h"

#include <cstdlib>
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <plist/plist.h>

namespace orvanta {
namespace {

using testing::HasSubstr;

TEST(LaunchUnitTest, ArgumentsAreQuotedSoTheServiceManagerPassesThemUnchanged) {
  struct Case {
    const char* argument;
    std::optional<std::string> word;
  };
  const Case cases[] = {
      {"code=123456", "\"code=123456\""},
      {"a b", "\"a b\""},
      {"100%", "\"100%%\""},
      {"$HOME", "\"$$HOME\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"back\\slash", "\"back\\\\slash\""},
      {"semi;colon'quote", "\"semi;colon'quote\""},
      {"", "\"\""},
      {"line\nbreak", std::nullopt},
      {"tab\there", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LaunchUnit::quotedArgument(c.argument), c.word) << c.argument;
}

TEST(LaunchUnitTest, LoginUnitAndItsListDescribeTheSameStart) {
  LaunchUnit unit;
  unit.label = "com.orvanta.support.launchonlogin.plist";
  unit.programArguments = {"/opt/orvanta/bin/Orvanta", "code=12 34", "confirmconsent=false",
                           "onBootLaunched=true"};
  EXPECT_EQ(unit.unitName(), "com.orvanta.support.launchonlogin.service");

  auto text = unit.unitFileText();
  ASSERT_TRUE(text);
  EXPECT_THAT(*text,
              HasSubstr("\nExecStart=\"/opt/orvanta/bin/Orvanta\" \"code=12 34\" \"confirmconsent=false\" "
                        "\"onBootLaunched=true\"\n"));
  EXPECT_THAT(*text, HasSubstr("WantedBy=graphical-session.target"));
  EXPECT_THAT(*text, testing::Not(HasSubstr("ConditionUser")));
  EXPECT_THAT(*text, testing::Not(HasSubstr("Restart=")));

  auto xml = unit.propertyListXml();
  ASSERT_TRUE(xml);
  plist_t root = nullptr;
  plist_from_xml(xml->data(), static_cast<uint32_t>(xml->size()), &root);
  ASSERT_NE(root, nullptr);
  std::unique_ptr<void, decltype(&plist_free)> holder(root, &plist_free);
  char* label = nullptr;
  plist_get_string_val(plist_dict_get_item(root, "Label"), &label);
  ASSERT_NE(label, nullptr);
  EXPECT_STREQ(label, "com.orvanta.support.launchonlogin.plist");
  std::free(label);
  plist_t arguments = plist_dict_get_item(root, "ProgramArguments");
  ASSERT_EQ(plist_array_get_size(arguments), 4u);
  char* code = nullptr;
  plist_get_string_val(plist_array_get_item(arguments, 1), &code);
  EXPECT_STREQ(code, "code=12 34");
  std::free(code);
  uint8_t runAtLoad = 0;
  plist_get_bool_val(plist_dict_get_item(root, "RunAtLoad"), &runAtLoad);
  EXPECT_EQ(runAtLoad, 1);
  uint8_t once = 1;
  plist_get_bool_val(plist_dict_get_item(root, "LaunchOnlyOnce"), &once);
  EXPECT_EQ(once, 0);
}

TEST(LaunchUnitTest, LoginWindowUnitRunsOnlyForTheGreeterAndIsKeptAlive) {
  LaunchUnit unit;
  unit.label = "com.orvanta.support.launchonprelogin.plist";
  unit.programArguments = {"/opt/orvanta/bin/Orvanta", "codefd=0", "-prelogin"};
  unit.loginWindow = true;
  unit.onlyForUser = "lightdm";
  auto text = unit.unitFileText();
  ASSERT_TRUE(text);
  EXPECT_THAT(*text, HasSubstr("\nConditionUser=lightdm\n"));
  EXPECT_THAT(*text, HasSubstr("\nRestart=always\n"));
  EXPECT_THAT(*unit.propertyListXml(),
              HasSubstr("<key>LimitLoadToSessionType</key>\n\t<string>LoginWindow</string>"));

  unit.onlyForUser.clear();
  EXPECT_EQ(unit.unitFileText(), std::nullopt);
}

TEST(LaunchUnitTest, TheCodeFileIsTheProgramsStandardInput) {
  LaunchUnit unit;
  unit.label = "com.orvanta.support.launchonlogin.plist";
  unit.programArguments = {"/opt/orvanta/bin/Orvanta", "codefd=0"};
  EXPECT_EQ(unit.codeFileName(), "com.orvanta.support.launchonlogin.code");
  EXPECT_THAT(*unit.unitFileText(), testing::Not(HasSubstr("StandardInput")));
  EXPECT_THAT(*unit.propertyListXml(), testing::Not(HasSubstr("StandardInPath")));

  struct Case {
    const char* path;
    std::optional<std::string> setting;  // the unit's line; nothing: no unit can be written
  };
  const Case cases[] = {
      {"/etc/systemd/user/com.orvanta.support.launchonlogin.code",
       "\nStandardInput=file:/etc/systemd/user/com.orvanta.support.launchonlogin.code\n"},
      // The service manager expands specifiers in the path.
      {"/home/a%h b/.config/x.code", "\nStandardInput=file:/home/a%%h b/.config/x.code\n"},
      {"relative/x.code", std::nullopt},
      {"/home/a\nb/x.code", std::nullopt},
  };
  for (const auto& c : cases) {
    unit.standardInputFile = c.path;
    auto text = unit.unitFileText();
    if (!c.setting) {
      EXPECT_EQ(text, std::nullopt) << c.path;
      continue;
    }
    ASSERT_TRUE(text) << c.path;
    EXPECT_THAT(*text, HasSubstr(*c.setting));
    EXPECT_THAT(*unit.propertyListXml(),
                HasSubstr("<key>StandardInPath</key>\n\t<string>" + std::string(c.path) + "</string>"));
  }
}

}  // namespace
}  // namespace orvanta
