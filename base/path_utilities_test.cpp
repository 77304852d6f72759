#include "base/path_utilities.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvanta {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

unsigned permissions(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// Sets or clears an environment variable for the life of the object.
class ScopedEnvironment final {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name))
      old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnvironment() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class PathUtilitiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("orvanta-paths-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
};

TEST_F(PathUtilitiesTest, CandidatesAreSystemThenCacheThenVarTmpUnlessOverridden) {
  {
    ScopedEnvironment base("ORVANTA_SHARED_BASE", "/somewhere/else");
    EXPECT_THAT(PathUtilities::candidateBaseDirectories(), ElementsAre("/somewhere/else"));
  }
  ScopedEnvironment base("ORVANTA_SHARED_BASE", nullptr);
  {
    ScopedEnvironment cache("XDG_CACHE_HOME", "/cache/home");
    EXPECT_THAT(PathUtilities::candidateBaseDirectories(),
                ElementsAre("/var/lib/orvanta", "/cache/home", "/var/tmp"));
  }
  ScopedEnvironment cache("XDG_CACHE_HOME", nullptr);
  ScopedEnvironment home("HOME", "/home/tester");
  EXPECT_THAT(PathUtilities::candidateBaseDirectories(),
              ElementsAre("/var/lib/orvanta", "/home/tester/.cache", "/var/tmp"));
}

TEST_F(PathUtilitiesTest, UnusableCandidatesArePassedOverInOrder) {
  const std::string support(PathUtilities::kSupportFolderName);

  auto symlinked = root_ / "symlinked";
  fs::create_directories(symlinked);
  fs::create_directories(root_ / "elsewhere");
  fs::create_directory_symlink(root_ / "elsewhere", symlinked / support);

  auto plainFile = root_ / "file";
  fs::create_directories(plainFile);
  std::ofstream(plainFile / support) << "not a folder";

  auto underAFile = root_ / "file" / PathUtilities::kSupportFolderName / "base";

  auto fresh = root_ / "fresh" / "base";

  struct Case {
    fs::path candidate;
    bool usable;
  };
  std::vector<Case> cases = {
      {symlinked, false},
      {plainFile, false},
      {underAFile, false},
  };
  if (::geteuid() == 0) {
    // Only root can make a folder that belongs to someone else.
    auto foreign = root_ / "foreign";
    fs::create_directories(foreign / support);
    ASSERT_EQ(::chmod((foreign / support).c_str(), 0777), 0);
    ASSERT_EQ(::chown((foreign / support).c_str(), 65534, 65534), 0);
    cases.push_back({foreign, false});

    auto foreignPrivate = root_ / "foreign-private";
    fs::create_directories(foreignPrivate / support);
    ASSERT_EQ(::chmod((foreignPrivate / support).c_str(), 0755), 0);
    ASSERT_EQ(::chown((foreignPrivate / support).c_str(), 65534, 65534), 0);
    cases.push_back({foreignPrivate, true});
  }
  // Ours, but anyone could swap the files in it: used after it is made private again.
  auto ownWritable = root_ / "own-writable";
  fs::create_directories(ownWritable / support);
  ASSERT_EQ(::chmod((ownWritable / support).c_str(), 0777), 0);
  cases.push_back({ownWritable, true});
  auto ownGroupWritable = root_ / "own-group-writable";
  fs::create_directories(ownGroupWritable / support);
  ASSERT_EQ(::chmod((ownGroupWritable / support).c_str(), 01770), 0);
  cases.push_back({ownGroupWritable, true});

  for (const Case& c : cases) {
    EXPECT_EQ(PathUtilities::chooseBaseDirectory({c.candidate}).has_value(), c.usable) << c.candidate;
    EXPECT_EQ(PathUtilities::chooseBaseDirectory({c.candidate, fresh}), c.usable ? c.candidate : fresh)
        << c.candidate;
  }
  EXPECT_EQ(permissions(ownWritable / support), 0700u);
  EXPECT_EQ(permissions(ownGroupWritable / support), 0700u);
  EXPECT_EQ(permissions(root_ / "fresh"), 0700u);
  EXPECT_EQ(permissions(fresh), 0700u);
  EXPECT_EQ(permissions(fresh / support), 0700u);
  EXPECT_EQ(PathUtilities::chooseBaseDirectory({symlinked, plainFile, underAFile}), std::nullopt);
}

TEST_F(PathUtilitiesTest, SupportFolderIsPrivateAndMadeAgainWhenRemoved) {
  auto folder = PathUtilities::sharedSupportDirectory();
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->filename(), PathUtilities::kSupportFolderName);
  EXPECT_EQ(folder->parent_path(), fs::path(std::getenv("ORVANTA_SHARED_BASE")));
  EXPECT_EQ(permissions(*folder), 0700u);

  fs::remove_all(*folder);
  EXPECT_EQ(PathUtilities::sharedSupportDirectory(), folder);
  EXPECT_TRUE(fs::is_directory(*folder));
  EXPECT_EQ(PathUtilities::sharedSubdirectory(PathUtilities::kSupportFolderName), folder);
}

TEST_F(PathUtilitiesTest, SubdirectoriesSitBesideTheSupportFolderAndTakeOnlyPlainNames) {
  auto base = fs::path(std::getenv("ORVANTA_SHARED_BASE"));
  auto folder = PathUtilities::sharedSubdirectory("OrvantaTarsel");
  ASSERT_TRUE(folder);
  EXPECT_EQ(*folder, base / "OrvantaTarsel");
  EXPECT_EQ(permissions(*folder), 0700u);

  std::ofstream(base / "plain-file") << "x";
  EXPECT_EQ(PathUtilities::sharedSubdirectory("plain-file"), base / "plain-file");

  fs::create_directory_symlink(root_, base / "linked");
  for (std::string_view name : {"", ".", "..", "../escape", "a/b", "/etc", "linked"})
    EXPECT_EQ(PathUtilities::sharedSubdirectory(name), std::nullopt) << "'" << name << "'";
  EXPECT_FALSE(fs::exists(base.parent_path() / "escape"));
  fs::remove(base / "linked");
}

}  // namespace
}  // namespace orvanta
