#include "client/control/reboot/reboot_os_utils_pkg.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

namespace fs = std::filesystem;

const std::string kCode = "845213";

std::string plistWith(const std::string& entries) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + entries +
         "</dict>\n</plist>\n";
}

class RebootOSUtilsPKGTest : public ::testing::Test {
 protected:
  fs::path folder_ = fs::path(std::getenv("XDG_CACHE_HOME")) / "session-plist-test";
  fs::path file_ = folder_ / "session.plist";
  RebootOSUtilsPKG utils_{folder_};

  void SetUp() override {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    ::chmod(folder_.c_str(), 0700);
  }
  void TearDown() override { fs::remove_all(folder_); }

  void write(const std::string& data, mode_t mode = 0600) {
    std::ofstream(file_) << data;
    ::chmod(file_.c_str(), mode);
  }

  static void expectNoWholeCode(const test::LogCapture& capture) {
    for (const auto& entry : capture.entries())
      EXPECT_THAT(entry.message, testing::Not(testing::HasSubstr(kCode))) << entry.message;
  }
};

TEST_F(RebootOSUtilsPKGTest, KeepsTheCodeAsAPrivatePropertyList) {
  test::LogCapture capture;
  utils_.createSessionPlist(kCode);
  EXPECT_EQ(utils_.readSessionCode(), kCode);

  struct stat info {};
  ASSERT_EQ(::stat(file_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  std::ifstream in(file_);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_THAT(text.str(), testing::HasSubstr("<key>code</key>\n\t<string>845213</string>"));

  // A second code replaces the first; nothing but the file is left in the folder.
  utils_.createSessionPlist("777001");
  EXPECT_EQ(utils_.readSessionCode(), "777001");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);

  utils_.removeSessionPlist();
  EXPECT_FALSE(fs::exists(file_));
  EXPECT_EQ(utils_.readSessionCode(), std::nullopt);
  // Removing again, and creating without an old file, are silent.
  utils_.removeSessionPlist();
  utils_.createSessionPlist(kCode);
  Logging::shared().logger().info("Session Plist Test", "marker");
  ASSERT_TRUE(capture.waitFor("Session Plist Test", "marker"));
  for (const auto& entry : capture.entries())
    EXPECT_NE(entry.verbosity, LoggerVerbosity::error) << entry.message;
  expectNoWholeCode(capture);
}

TEST_F(RebootOSUtilsPKGTest, RefusesFilesItCannotTrustOrRead) {
  struct Case {
    const char* name;
    std::string data;
    mode_t mode;
    const char* logged;
  };
  const std::string good = plistWith("\t<key>code</key>\n\t<string>" + kCode + "</string>\n");
  const Case cases[] = {
      {"writable by others", good, 0602, "writable by other users"},
      {"writable by the group", good, 0620, "writable by other users"},
      {"a number under code", plistWith("\t<key>code</key>\n\t<integer>845213</integer>\n"), 0600,
       "no session code"},
      {"nothing under code", plistWith("\t<key>pin</key>\n\t<string>1</string>\n"), 0600, "no session code"},
      {"an array, not a dictionary", "<plist version=\"1.0\"><array><string>1</string></array></plist>", 0600,
       "no session code"},
      {"not a property list", "code=845213", 0600, "no session code"},
      {"empty", "", 0600, "no session code"},
      {"a zero byte in the code",
       plistWith("\t<key>code</key>\n\t<string>84" + std::string(1, '\0') + "5213</string>\n"), 0600,
       "no session code"},
      {"too large", good + std::string(70 * 1024, ' '), 0600, "too large"},
  };
  for (const auto& c : cases) {
    write(c.data, c.mode);
    test::LogCapture capture;
    EXPECT_EQ(utils_.readSessionCode(), std::nullopt) << c.name;
    EXPECT_TRUE(capture.waitForContaining("RebootOSUtilsPKG", c.logged)) << c.name;
    expectNoWholeCode(capture);
  }

  fs::remove(file_);
  auto elsewhere = folder_.parent_path() / "elsewhere.plist";
  std::ofstream(elsewhere) << good;
  fs::create_symlink(elsewhere, file_);
  EXPECT_EQ(utils_.readSessionCode(), std::nullopt) << "symbolic link";
  fs::remove(file_);
  fs::remove(elsewhere);
}

TEST_F(RebootOSUtilsPKGTest, ARootRunReadsOnlyFilesOfRootOrOfTheFolderOwner) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root to give the file another owner";
  const uid_t sessionUser = 54321;
  write(plistWith("\t<key>code</key>\n\t<string>" + kCode + "</string>\n"));

  ASSERT_EQ(::chown(file_.c_str(), sessionUser, sessionUser), 0);
  test::LogCapture capture;
  EXPECT_EQ(utils_.readSessionCode(), std::nullopt);
  EXPECT_TRUE(capture.waitForContaining("RebootOSUtilsPKG", "owned by another user"));

  // The user whose session wrote the file owns the folder it lies in.
  ASSERT_EQ(::chown(folder_.c_str(), sessionUser, sessionUser), 0);
  EXPECT_EQ(utils_.readSessionCode(), kCode);
}

TEST_F(RebootOSUtilsPKGTest, WithoutASupportFolderNothingIsReadOrWritten) {
  RebootOSUtilsPKG none{std::nullopt};
  test::LogCapture capture;
  none.createSessionPlist(kCode);
  EXPECT_EQ(none.readSessionCode(), std::nullopt);
  none.removeSessionPlist();
  EXPECT_TRUE(capture.waitForContaining("RebootOSUtilsPKG", "Create plist error"));
  expectNoWholeCode(capture);
}

}  // namespace
}  // namespace orvanta
