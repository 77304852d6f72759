#include "client/backend/organization_allow_list.h"

#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "client/config/command_line_arguments.h"
#include "client/framework/storage/user_defaults.h"

namespace orvanta {
namespace {

class OrganizationAllowListTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvanta-orgs-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    defaults_ = std::make_unique<UserDefaults>(dir_ / "defaults.json");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  PKGOrganizationIDValidator validator(std::optional<std::string> environment) {
    return PKGOrganizationIDValidator(*defaults_, [environment](const char* name) {
      return std::string(name) == "ORVANTA_SUPPORT_ALLOWED_ORG_IDS" ? environment : std::nullopt;
    });
  }

  // What the verbs print for `arguments`, and whether they ended the program.
  std::pair<bool, std::string> run(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "Orvanta");
    CommandLineArguments line(std::move(arguments), "user", "/opt/orvanta/Orvanta");
    std::ostringstream out;
    const bool served = PKGOrganizationIDStore::handleCommandLine(line, *defaults_, out);
    return {served, out.str()};
  }

  std::filesystem::path dir_;
  std::unique_ptr<UserDefaults> defaults_;
};

TEST_F(OrganizationAllowListTest, AllowListRules) {
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    std::optional<std::string> environment;
    std::string organization;
    bool allowed;
  };
  const Case cases[] = {
      {"nothing anywhere", std::nullopt, std::nullopt, "123", true},
      {"empty stored list, environment 7,9: 7", "", "7,9", "7", true},
      {"empty stored list, environment 7,9: 9", "", "7,9", "9", true},
      {"empty stored list, environment 7,9: 8", "", "7,9", "8", false},
      {"a space after the comma: 7", "7, 9", std::nullopt, "7", true},
      {"a space after the comma: 9", "7, 9", std::nullopt, "9", false},
      {"a space after the comma: ' 9'", "7, 9", std::nullopt, " 9", true},
      {"the stored list wins", "7,9", "5", "5", false},
      {"environment set but empty", std::nullopt, "", "5", true},
      {"negative identifier", "-3,4", std::nullopt, "-3", true},
      {"negative identifier without its sign", "-3,4", std::nullopt, "3", false},
      {"empty pieces are kept", "7,,9", std::nullopt, "", true},
  };
  for (const auto& c : cases) {
    defaults_->remove("OrganizationIDs");
    defaults_->remove("LastUsedOrganizationID");
    if (c.stored)
      defaults_->set("OrganizationIDs", *c.stored);
    defaults_->set("LastUsedOrganizationID", "previous");
    EXPECT_EQ(validator(c.environment).isAllowed(c.organization), c.allowed) << c.name;
    // A refusal leaves the last used organisation as it was.
    EXPECT_EQ(PKGOrganizationIDStore::lastUsedOrganizationID(*defaults_),
              c.allowed ? c.organization : std::string("previous"))
        << c.name;
  }
  // A value that is not text counts as absent.
  defaults_->set("OrganizationIDs", 7);
  EXPECT_FALSE(PKGOrganizationIDStore::allowedOrganizationIDs(*defaults_));
  EXPECT_TRUE(validator(std::nullopt).isAllowed("8"));
}

TEST_F(OrganizationAllowListTest, CommandLineVerbsPrintTheirLine) {
  EXPECT_EQ(run({"getAllowedOrgIDs"}),
            std::make_pair(true, std::string("allowedOrgIDs is not specified.\n")));
  EXPECT_EQ(run({"setAllowedOrgIDs=12,34"}),
            std::make_pair(true, std::string("updated allowedOrgIDs: '12,34'\n")));
  EXPECT_EQ(PKGOrganizationIDStore::allowedOrganizationIDs(*defaults_), "12,34");
  EXPECT_EQ(run({"getAllowedOrgIDs"}), std::make_pair(true, std::string("allowedOrgIDs: '12,34'\n")));
  // Reading wins when both are given.
  EXPECT_EQ(run({"setAllowedOrgIDs=5", "getAllowedOrgIDs"}),
            std::make_pair(true, std::string("allowedOrgIDs: '12,34'\n")));
  EXPECT_EQ(run({"setAllowedOrgIDs="}),
            std::make_pair(true, std::string("allowedOrgIDs is cleared. No organization ID restrictions\n")));
  EXPECT_FALSE(PKGOrganizationIDStore::allowedOrganizationIDs(*defaults_));
  defaults_->set("OrganizationIDs", "");
  EXPECT_EQ(run({"getAllowedOrgIDs"}), std::make_pair(true, std::string("allowedOrgIDs: ''\n")));
  // Not verbs: start-up goes on.
  EXPECT_EQ(run({"setAllowedOrgIDs"}), std::make_pair(false, std::string()));
  EXPECT_EQ(run({"getAllowedOrgIDs=1"}), std::make_pair(false, std::string()));
  EXPECT_EQ(run({"code=123"}), std::make_pair(false, std::string()));
}

}  // namespace
}  // namespace orvanta
