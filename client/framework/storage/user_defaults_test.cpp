#include "client/framework/storage/user_defaults.h"

#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

class UserDefaultsTest : public ::testing::Test {
 protected:
  std::filesystem::path folder_ =
      std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "user-defaults-test";
  std::filesystem::path file_ = folder_ / "defaults.json";

  void SetUp() override { std::filesystem::remove_all(folder_); }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  static mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
  }

  void writeRaw(const std::string& data) {
    std::filesystem::create_directories(folder_);
    std::ofstream(file_) << data;
  }
};

TEST_F(UserDefaultsTest, ValuesPersistInAPrivateFileWithoutLeftovers) {
  {
    UserDefaults defaults(file_);
    EXPECT_EQ(defaults.string("missing"), std::nullopt);
    ASSERT_TRUE(defaults.set("name", "value"));
    ASSERT_TRUE(defaults.set("count", 3));
    ASSERT_TRUE(defaults.set("name", "changed"));
  }
  UserDefaults reopened(file_);
  EXPECT_EQ(reopened.string("name"), "changed");
  EXPECT_EQ(reopened.value("count"), nlohmann::json(3));
  EXPECT_EQ(reopened.string("count"), std::nullopt);  // not a text

  EXPECT_EQ(modeOf(folder_), 0700u);
  EXPECT_EQ(modeOf(file_), 0600u);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder_))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"defaults.json"});

  ASSERT_TRUE(reopened.remove("name"));
  EXPECT_TRUE(reopened.remove("name"));  // nothing to remove is no failure
  EXPECT_EQ(UserDefaults(file_).string("name"), std::nullopt);
  EXPECT_EQ(UserDefaults(file_).value("count"), nlohmann::json(3));
}

TEST_F(UserDefaultsTest, SeesWhatAnotherWriterStored) {
  UserDefaults reader(file_);
  UserDefaults writer(file_);
  EXPECT_EQ(reader.string("key"), std::nullopt);
  writer.set("key", "from elsewhere");
  EXPECT_EQ(reader.string("key"), "from elsewhere");
}

TEST_F(UserDefaultsTest, TextWithoutJSONFormIsRefusedAndTheFileKept) {
  UserDefaults defaults(file_);
  ASSERT_TRUE(defaults.set("kept", "value"));
  test::LogCapture capture;
  EXPECT_FALSE(defaults.set("bad", std::string("\xff\xfe")));
  EXPECT_FALSE(defaults.set(std::string("\xc3"), "value"));
  EXPECT_TRUE(capture.waitForContaining("UserDefaults", "Cannot encode settings"));
  EXPECT_EQ(defaults.string("kept"), "value");
  EXPECT_EQ(defaults.value("bad"), std::nullopt);
}

TEST_F(UserDefaultsTest, DamagedFileIsReportedAndKeptAside) {
  // The last one is valid JSON, but copying or writing its value would overflow the stack.
  const std::string deep = "{\"deep\": " + std::string(200'000, '[') + std::string(200'000, ']') + "}";
  for (const std::string& damaged : {std::string("{\"truncated\": "), std::string("[1, 2]"), deep}) {
    std::filesystem::remove_all(folder_);
    writeRaw(damaged);
    test::LogCapture capture;
    UserDefaults defaults(file_);
    EXPECT_EQ(defaults.string("truncated"), std::nullopt);
    EXPECT_EQ(defaults.value("deep"), std::nullopt);
    EXPECT_TRUE(capture.waitForContaining("UserDefaults", "does not hold a JSON object"));

    ASSERT_TRUE(defaults.set("key", "value"));
    EXPECT_EQ(defaults.string("key"), "value");
    std::ifstream aside(folder_ / "defaults.json.damaged");
    std::string kept((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, damaged);
  }
}

}  // namespace
}  // namespace orvanta
