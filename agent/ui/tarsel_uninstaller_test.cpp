// The removal program built for a test folder whose name holds blanks and quotes, and the uninstaller's
// outcomes with stand-ins of pkexec.
#include "agent/ui/tarsel_uninstaller.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "agent/remover/tarsel_removal.h"
#include "agent/remover/tarsel_remover_test_paths.h"

extern char** environ;

namespace tarsel {
namespace {

namespace fs = std::filesystem;

void write(const fs::path& path, const std::string& text = "x") {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

int run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
    return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every path under `root`, relative.
std::set<std::string> tree(const fs::path& root) {
  std::set<std::string> paths;
  if (!fs::exists(fs::symlink_status(root)))
    return paths;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
    paths.insert(fs::relative(it->path(), root).string());
  return paths;
}

// The removal program's folder is fixed when it is built, so the cases of this fixture share it; CTest runs each
// case in a process of its own and in parallel, hence the lock next to the folder for the whole case.
class TarselRemoverTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(fs::path(test::kRemoverTestRoot).parent_path());
    lock_ = ::open((fs::path(test::kRemoverTestRoot).parent_path() / "fixture.lock").c_str(),
                   O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock_, 0);
    ASSERT_EQ(::flock(lock_, LOCK_EX), 0);
    fs::remove_all(root_);
    fs::remove_all(outside_);
    write(outside_ / "keep.txt");
  }
  void TearDown() override {
    fs::remove_all(root_);
    fs::remove_all(outside_);
    if (lock_ >= 0)
      ::close(lock_);
  }

  int lock_ = -1;
  const fs::path root_ = test::kRemoverTestRoot;
  const fs::path outside_ = fs::path(test::kRemoverTestRoot).parent_path() / "outside";
};

TEST_F(TarselRemoverTest, RemovesExactlyTheInstallFolderAndTheAgentsUnits) {
  const auto install = root_ / "libexec" / "orvanta";
  write(install / "OrvantaTarsel");
  write(install / "lib dir" / "it's \"deep\".so");
  fs::create_symlink(outside_, install / "link to outside");
  fs::create_symlink(outside_ / "keep.txt", install / "link to file");
  write(root_ / "libexec" / "other" / "neighbour");
  write(root_ / "units" / "orvanta-tarsel.service");
  write(root_ / "units" / "orvanta-tarsel-helper.service");
  fs::create_symlink(outside_ / "keep.txt", root_ / "units" / "orvanta-tarsel-linked.service");
  write(root_ / "units" / "orvanta-tarsel.timer");
  write(root_ / "units" / "other.service");

  EXPECT_EQ(run({ORVANTA_TARSEL_REMOVER_FOR_TESTS}), 0);
  EXPECT_EQ(tree(root_),
            (std::set<std::string>{"libexec", "libexec/other", "libexec/other/neighbour", "units",
                                   "units/orvanta-tarsel.timer", "units/other.service"}));
  EXPECT_EQ(tree(outside_), (std::set<std::string>{"keep.txt"}));

  // Nothing left to remove is no failure; an argument is refused.
  EXPECT_EQ(run({ORVANTA_TARSEL_REMOVER_FOR_TESTS}), 0);
  EXPECT_EQ(run({ORVANTA_TARSEL_REMOVER_FOR_TESTS, "/"}), 2);
}

TEST_F(TarselRemoverTest, ALinkOnTheWayIsNotFollowed) {
  // "libexec" replaced by a link to a folder holding an "orvanta" of its own.
  write(outside_ / "orvanta" / "precious");
  fs::create_directories(root_);
  fs::create_symlink(outside_, root_ / "libexec");
  EXPECT_EQ(run({ORVANTA_TARSEL_REMOVER_FOR_TESTS}), 1);
  EXPECT_TRUE(fs::exists(outside_ / "orvanta" / "precious"));

  // The install folder itself a link: refused too, the target untouched.
  fs::remove(root_ / "libexec");
  fs::create_directories(root_ / "libexec");
  fs::create_symlink(outside_ / "orvanta", root_ / "libexec" / "orvanta");
  EXPECT_EQ(run({ORVANTA_TARSEL_REMOVER_FOR_TESTS}), 1);
  EXPECT_TRUE(fs::exists(outside_ / "orvanta" / "precious"));
}

TEST(TarselRemovalTest, SystemFoldersAreNeverRemovedWhole) {
  for (const char* path : {"/", "/usr", "/usr/lib", "/usr/lib/systemd", "/etc", "relative/dir", "/opt/../usr",
                           "/opt/orvanta/", "/opt/./orvanta"})
    EXPECT_FALSE(removableFolder(path)) << path;
  for (const char* path : {"/opt/orvanta", "/usr/local/libexec/orvanta", "/home/ann/.config/x"})
    EXPECT_TRUE(removableFolder(path)) << path;
}

class TarselUninstallerTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tarsel-uninstall-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
    write(folder_ / "data" / "Config.plist");
    script("pkexec-refuses", "#!/bin/sh\nexit 126\n");
    // Runs its one argument, as pkexec does once an administrator agreed.
    script("pkexec-agrees", "#!/bin/sh\n[ $# -eq 1 ] || exit 99\nexec \"$1\"\n");
    script("remover-ok", "#!/bin/sh\nexit 0\n");
    script("remover-fails", "#!/bin/sh\nexit 1\n");
  }
  void TearDown() override { fs::remove_all(folder_); }

  void script(const std::string& name, const std::string& text) {
    write(folder_ / name, text);
    fs::permissions(folder_ / name, fs::perms::owner_all);
  }

  struct Outcome {
    std::vector<std::string> errors;
    int uninstalled = 0;
    int unregistered = 0;
  };

  Outcome uninstall(const std::string& pkexec, const std::string& remover) {
    Outcome outcome;
    TarselUninstaller::Options options;
    options.pkexec = folder_ / pkexec;
    options.removalProgram = folder_ / remover;
    options.dataFolder = folder_ / "data";
    options.unregisterDevice = [&] { ++outcome.unregistered; };
    options.showError = [&](const std::string& message) { outcome.errors.push_back(message); };
    options.showUninstalled = [&] { ++outcome.uninstalled; };
    TarselUninstaller(std::move(options)).uninstall();
    return outcome;
  }

  fs::path folder_;
};

TEST_F(TarselUninstallerTest, OnlyASuccessfulRemovalUnregistersAndRemovesTheData) {
  struct Case {
    const char* pkexec;
    const char* remover;
    bool succeeds;
  };
  const Case cases[] = {
      {"pkexec-refuses", "remover-ok", false},
      {"no-such-pkexec", "remover-ok", false},
      {"pkexec-agrees", "remover-fails", false},
      {"pkexec-agrees", "remover-ok", true},
  };
  for (const auto& c : cases) {
    auto outcome = uninstall(c.pkexec, c.remover);
    EXPECT_EQ(outcome.unregistered, c.succeeds ? 1 : 0) << c.pkexec << " " << c.remover;
    EXPECT_EQ(outcome.uninstalled, c.succeeds ? 1 : 0) << c.pkexec << " " << c.remover;
    EXPECT_EQ(outcome.errors,
              c.succeeds ? std::vector<std::string>{} : std::vector<std::string>{TarselUninstaller::kFailure})
        << c.pkexec << " " << c.remover;
    EXPECT_EQ(fs::exists(folder_ / "data" / "Config.plist"), !c.succeeds) << c.pkexec << " " << c.remover;
  }
}

}  // namespace
}  // namespace tarsel
