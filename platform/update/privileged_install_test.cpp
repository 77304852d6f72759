// The install helper as pkexec runs it: the copy built for a folder of the build tree, run as this user (root
// in CI), with a signed archive on its standard input.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/update/install_swap.h"
#include "platform/update/privileged_install.h"
#include "tests/peer/update_peer.h"

namespace platform::update {
namespace {

namespace fs = std::filesystem;
using orvanta::test::ArchiveEntry;
using orvanta::test::buildVersionEntry;

std::string privilegedInstallReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class InstallHelperTest : public testing::Test {
 protected:
  void SetUp() override {
    // The helper's folder is fixed at build time and CTest runs these tests as parallel processes: each holds
    // the folder for its whole run.
    lock_ = ::open((root_.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock_, 0);
    ASSERT_EQ(::flock(lock_, LOCK_EX), 0);
    fs::remove_all(root_);
    fs::create_directories(root_ / "install/bin");
    ::chmod(root_.c_str(), 0755);
    std::ofstream(root_ / "install/bin/orvanta") << "running build";
    std::ofstream(root_ / "install/build-version") << "1234\n";
    writeConfiguration(key_.publicKeyBase64());
    fs::create_directories(outside_);
    std::ofstream(outside_ / "keep") << "untouched";
  }
  void TearDown() override {
    fs::remove_all(root_);
    if (lock_ >= 0)
      ::close(lock_);
  }

  void writeConfiguration(const std::string& key) {
    const auto file = root_ / "client.json";
    fs::remove(file);
    std::ofstream(file) << R"({"UpdatePublicEDKey": ")" + key + R"("})";
    ::chmod(file.c_str(), 0600);
  }

  // Runs the helper with `arguments` after its name and `archive` on its standard input.
  bool runHelper(const std::string& archive, const std::vector<std::string>& arguments) {
    const auto input = fs::path(::testing::TempDir()) / "helper-input";
    fs::remove(input);
    std::ofstream(input, std::ios::binary) << archive;
    const int fd = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<std::string> command{ORVANTA_UPDATE_HELPER_FOR_TESTS};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const bool ok = runAndWait(command, fd);
    ::close(fd);
    return ok;
  }

  bool install(const std::string& archive) { return runHelper(archive, {key_.sign(archive)}); }

  // Everything beside the install folder: the helper leaves nothing of its work there.
  std::set<std::string> besideInstallFolder() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_))
      names.insert(entry.path().filename().string());
    return names;
  }

  const fs::path root_ = ORVANTA_UPDATE_HELPER_TEST_ROOT;
  const fs::path outside_ = root_ / "outside";
  orvanta::test::TestSigningKey key_;
  int lock_ = -1;
};

TEST_F(InstallHelperTest, ANewerSignedArchiveIsInstalledForThisUserWithoutSetIdBits) {
  const std::string archive = orvanta::test::makeTarGz({
      buildVersionEntry("1235"),
      {ArchiveEntry::Kind::folder, "bin", "", "", 07777, 1000},
      {ArchiveEntry::Kind::file, "bin/orvanta", "new build", "", 04755, 1000},
      {ArchiveEntry::Kind::file, "bin/shared", "group tool", "", 02777, 65534},
      {ArchiveEntry::Kind::symlink, "bin/current", "", "orvanta", 0, 1000},
  });
  ASSERT_TRUE(install(archive));
  EXPECT_EQ(privilegedInstallReadWhole(root_ / "install/bin/orvanta"), "new build");
  EXPECT_EQ(privilegedInstallReadWhole(outside_ / "keep"), "untouched");
  EXPECT_EQ(besideInstallFolder(), (std::set<std::string>{"client.json", "install", "outside"}));
  struct stat top {};
  ASSERT_EQ(::lstat((root_ / "install").c_str(), &top), 0);
  EXPECT_EQ(top.st_mode & 07777, 0755u);
  for (const auto& entry : fs::recursive_directory_iterator(root_ / "install")) {
    struct stat info {};
    ASSERT_EQ(::lstat(entry.path().c_str(), &info), 0);
    SCOPED_TRACE(entry.path().string());
    EXPECT_EQ(info.st_uid, ::geteuid());
    EXPECT_EQ(info.st_gid, ::getegid());
    if (!S_ISLNK(info.st_mode)) {
      EXPECT_EQ(info.st_mode & (S_ISUID | S_ISGID | S_ISVTX | S_IWGRP | S_IWOTH), 0u);
    }
  }
}

TEST_F(InstallHelperTest, RefusedArchivesLeaveTheInstallationAsItWas) {
  orvanta::test::TestSigningKey otherKey;
  const std::string newer = orvanta::test::makeTarGz(
      {buildVersionEntry("1235"), {ArchiveEntry::Kind::file, "bin/orvanta", "new build", ""}});
  struct Case {
    const char* what;
    std::string archive;
    std::vector<std::string> arguments;
  };
  const auto older = orvanta::test::makeTarGz(
      {buildVersionEntry("1200"), {ArchiveEntry::Kind::file, "bin/orvanta", "old build", ""}});
  const auto same = orvanta::test::makeTarGz(
      {buildVersionEntry("1234"), {ArchiveEntry::Kind::file, "bin/orvanta", "same build", ""}});
  const auto unnamed =
      orvanta::test::makeTarGz({{ArchiveEntry::Kind::file, "bin/orvanta", "some build", ""}});
  const auto escaping = orvanta::test::makeTarGz(
      {buildVersionEntry("1235"), {ArchiveEntry::Kind::symlink, "bin/out", "", "../../outside"}});
  const Case cases[] = {
      {"signed by another key", newer, {otherKey.sign(newer)}},
      {"signature of other bytes", newer, {key_.sign(older)}},
      {"an older build", older, {key_.sign(older)}},
      {"the running build", same, {key_.sign(same)}},
      {"a build that names no version", unnamed, {key_.sign(unnamed)}},
      {"a link leading out", escaping, {key_.sign(escaping)}},
      // The old calling form: folders from the caller are not taken.
      {"paths from the caller", newer, {outside_.string(), (root_ / "install").string()}},
      {"paths after the signature", newer, {key_.sign(newer), outside_.string()}},
      {"no signature", newer, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(runHelper(c.archive, c.arguments));
    EXPECT_EQ(privilegedInstallReadWhole(root_ / "install/bin/orvanta"), "running build");
    EXPECT_EQ(privilegedInstallReadWhole(outside_ / "keep"), "untouched");
    EXPECT_EQ(besideInstallFolder(), (std::set<std::string>{"client.json", "install", "outside"}));
  }
}

TEST_F(InstallHelperTest, ASigningKeyOthersCouldHaveWrittenIsNotTrusted) {
  const std::string archive = orvanta::test::makeTarGz(
      {buildVersionEntry("1235"), {ArchiveEntry::Kind::file, "bin/orvanta", "new build", ""}});
  ::chmod((root_ / "client.json").c_str(), 0666);
  EXPECT_FALSE(install(archive));
  ::chmod((root_ / "client.json").c_str(), 0600);
  ::chmod(root_.c_str(), 0777);
  EXPECT_FALSE(install(archive));
  ::chmod(root_.c_str(), 0755);
  EXPECT_EQ(privilegedInstallReadWhole(root_ / "install/bin/orvanta"), "running build");
  // The same archive, once everything is closed to others again, goes in.
  EXPECT_TRUE(install(archive));
  EXPECT_EQ(privilegedInstallReadWhole(root_ / "install/bin/orvanta"), "new build");
}

}  // namespace
}  // namespace platform::update
