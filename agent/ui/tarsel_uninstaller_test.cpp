// The removal program in an install prefix of the test's own, and the uninstaller's outcomes with stand-ins of
// pkexec.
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

// The removal program copied into an install prefix of the test's own, whose name holds blanks and quotes,
// with an installed-files list beside files that are not ours.
class TarselRemoverTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tarsel-remover-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
    prefix_ = folder_ / "it's \"here\" prefix";
    outside_ = folder_ / "outside";
    write(outside_ / "keep.txt");
    fs::create_directories(prefix_ / "libexec" / "orvanta");
    fs::copy_file(ORVANTA_TARSEL_REMOVER, remover());
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path remover() const { return prefix_ / "libexec" / "orvanta" / "orvanta-tarsel-remove"; }

  // Installs `files` (a link when the name ends in "@") and lists them with the remover and the list itself.
  void install(const std::vector<std::string>& files) {
    std::string list = "libexec/orvanta/orvanta-tarsel-remove\nshare/orvanta/installed-files\n";
    for (std::string file : files) {
      if (file.ends_with("@")) {
        file.pop_back();
        fs::create_directories((prefix_ / file).parent_path());
        fs::create_symlink(outside_, prefix_ / file);
      } else {
        write(prefix_ / file);
      }
      list += file + "\n";
    }
    writeList(list);
  }
  void writeList(const std::string& text) {
    write(prefix_ / "share" / "orvanta" / "installed-files", text);
    fs::permissions(prefix_ / "share" / "orvanta" / "installed-files", fs::perms(0644));
  }

  fs::path folder_;
  fs::path prefix_;
  fs::path outside_;
};

const std::vector<std::string> kInstalled = {"libexec/orvanta/OrvantaTarsel",
                                             "libexec/orvanta/Orvanta",
                                             "libexec/orvanta/link to outside@",
                                             "lib/systemd/user/orvanta-tarsel.service",
                                             "share/orvanta/i18n/i18n.tsv",
                                             "share/applications/orvanta.desktop",
                                             "bin/kestrixctl"};

TEST_F(TarselRemoverTest, RemovesExactlyTheListedFilesAndThenOurEmptyFolders) {
  install(kInstalled);
  // Not ours, though in our folders and beside our files.
  write(prefix_ / "libexec" / "orvanta" / "added later");
  write(prefix_ / "share" / "applications" / "other.desktop");
  write(prefix_ / "bin" / "other");

  EXPECT_EQ(run({remover().string()}), 0);
  EXPECT_EQ(tree(prefix_),
            (std::set<std::string>{"bin", "bin/other", "lib", "lib/systemd", "lib/systemd/user", "libexec",
                                   "libexec/orvanta", "libexec/orvanta/added later", "share",
                                   "share/applications", "share/applications/other.desktop"}));
  EXPECT_EQ(tree(outside_), (std::set<std::string>{"keep.txt"}));
}

TEST_F(TarselRemoverTest, WithNothingElseInThemOurFoldersGoToo) {
  install(kInstalled);
  EXPECT_EQ(run({remover().string()}), 0);
  EXPECT_EQ(tree(prefix_), (std::set<std::string>{"bin", "lib", "lib/systemd", "lib/systemd/user", "libexec",
                                                  "share", "share/applications"}));
  EXPECT_EQ(tree(outside_), (std::set<std::string>{"keep.txt"}));
}

TEST_F(TarselRemoverTest, AListThatReachesOutOrThatOthersMayChangeRemovesNothing) {
  struct Case {
    const char* list;
    fs::perms mode;
  };
  const Case cases[] = {
      {"libexec/orvanta/Orvanta\n../outside/keep.txt\n", fs::perms(0644)},
      {"libexec/orvanta/Orvanta\n/tmp/x\n", fs::perms(0644)},
      {"libexec/orvanta/Orvanta\nshare/./orvanta/x\n", fs::perms(0644)},
      {"libexec/orvanta/Orvanta\n", fs::perms(0666)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    write(prefix_ / "libexec" / "orvanta" / "Orvanta");
    writeList(c.list);
    fs::permissions(prefix_ / "share" / "orvanta" / "installed-files", c.mode);
    EXPECT_EQ(run({remover().string()}), 1);
    EXPECT_TRUE(fs::exists(prefix_ / "libexec" / "orvanta" / "Orvanta"));
    EXPECT_TRUE(fs::exists(outside_ / "keep.txt"));
  }
  // The list itself a link: refused.
  fs::remove(prefix_ / "share" / "orvanta" / "installed-files");
  write(outside_ / "list", "libexec/orvanta/Orvanta\n");
  fs::create_symlink(outside_ / "list", prefix_ / "share" / "orvanta" / "installed-files");
  EXPECT_EQ(run({remover().string()}), 1);
  EXPECT_TRUE(fs::exists(prefix_ / "libexec" / "orvanta" / "Orvanta"));
}

TEST_F(TarselRemoverTest, ALinkOnTheWayIsNotFollowed) {
  install({"libexec/orvanta/Orvanta", "share/applications/orvanta.desktop"});
  // "share/applications" replaced by a link to a folder holding a file of that name.
  write(outside_ / "orvanta.desktop");
  fs::remove_all(prefix_ / "share" / "applications");
  fs::create_symlink(outside_, prefix_ / "share" / "applications");
  EXPECT_EQ(run({remover().string()}), 1);
  EXPECT_TRUE(fs::exists(outside_ / "orvanta.desktop"));
  // The rest of the list is removed all the same.
  EXPECT_FALSE(fs::exists(prefix_ / "libexec" / "orvanta" / "Orvanta"));
}

TEST_F(TarselRemoverTest, OutsideItsInstalledPlaceOrWithArgumentsItRemovesNothing) {
  install(kInstalled);
  fs::create_directories(prefix_ / "bin");
  fs::copy_file(remover(), prefix_ / "bin" / "remover");
  EXPECT_EQ(run({(prefix_ / "bin" / "remover").string()}), 1);
  EXPECT_EQ(run({remover().string(), "/"}), 2);
  EXPECT_TRUE(fs::exists(prefix_ / "libexec" / "orvanta" / "OrvantaTarsel"));
}

TEST(TarselRemovalTest, InstalledFilesListsTakeOnlyPathsBelowThePrefix) {
  using Paths = std::vector<fs::path>;
  EXPECT_EQ(parseInstalledFiles("bin/a\n\nshare/orvanta/b c\n"), (Paths{"bin/a", "share/orvanta/b c"}));
  EXPECT_EQ(parseInstalledFiles(""), Paths{});
  for (const char* text : {"/bin/a\n", "bin/../a\n", "bin//a\n", "./a\n", "a/\n", "a\r\n", ".."})
    EXPECT_EQ(parseInstalledFiles(text), std::nullopt) << text;
  EXPECT_EQ(parseInstalledFiles(std::string_view("a\0b\n", 4)), std::nullopt);
}

TEST(TarselRemovalTest, ThePackageManagersDatabaseIsFoundFromTheProgramsOwnPlace) {
  char pattern[] = "/tmp/tarsel-package-root-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path root = pattern;
  const fs::path program = root / "usr" / "libexec" / "orvanta" / "orvanta-tarsel-remove";
  const fs::path list = root / "var" / "lib" / "dpkg" / "info" / "orvanta.list";
  write(list, "/.\n/usr\n/usr/libexec/orvanta\n/usr/libexec/orvanta/orvanta-tarsel-remove\n");
  fs::permissions(list, fs::perms(0644));
  EXPECT_EQ(packageRootOf(program, "orvanta"), root);
  EXPECT_EQ(packageRootOf(program, "other"), std::nullopt);
  EXPECT_EQ(packageRootOf(root / "opt" / "orvanta-tarsel-remove", "orvanta"), std::nullopt);
  // A list that others may change decides nothing.
  fs::permissions(list, fs::perms(0666));
  EXPECT_EQ(packageRootOf(program, "orvanta"), std::nullopt);
  fs::remove_all(root);

  EXPECT_EQ(packageRemovalCommand("/", "orvanta"),
            (std::vector<std::string>{"/usr/bin/dpkg", "--remove", "orvanta"}));
  EXPECT_EQ(packageRemovalCommand("/srv/root", "orvanta"),
            (std::vector<std::string>{"/usr/bin/dpkg", "--root=/srv/root", "--force-script-chrootless",
                                      "--remove", "orvanta"}));
}

TEST(TarselRemovalTest, SystemFoldersAreNeverRemovedWhole) {
  for (const char* path : {"/", "/usr", "/usr/lib", "/usr/lib/systemd", "/etc", "relative/dir", "/opt/../usr",
                           "/opt/orvanta/", "/opt/./orvanta"})
    EXPECT_FALSE(removableFolder(path)) << path;
  for (const char* path : {"/opt/orvanta", "/usr/local/libexec/orvanta", "/home/ann/.config/x"})
    EXPECT_TRUE(removableFolder(path)) << path;
}

TEST(TarselRemovalTest, TheInstallPrefixIsTwoFoldersAboveTheProgram) {
  EXPECT_EQ(installPrefixOf("/usr/libexec/orvanta/orvanta-tarsel-remove"), fs::path("/usr"));
  EXPECT_EQ(installPrefixOf("/opt/x y/libexec/orvanta/r"), fs::path("/opt/x y"));
  for (const char* path : {"/usr/bin/orvanta-tarsel-remove", "/usr/libexec/other/r", "/libexec/orvanta/../r",
                           "libexec/orvanta/r"})
    EXPECT_EQ(installPrefixOf(path), std::nullopt) << path;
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
    int disabled = 0;
  };

  Outcome uninstall(const std::string& pkexec, const std::string& remover) {
    Outcome outcome;
    TarselUninstaller::Options options;
    options.pkexec = folder_ / pkexec;
    options.removalProgram = folder_ / remover;
    options.dataFolder = folder_ / "data";
    options.unregisterDevice = [&] { ++outcome.unregistered; };
    options.disableUnit = [&] { ++outcome.disabled; };
    options.showError = [&](const std::string& message) { outcome.errors.push_back(message); };
    options.showUninstalled = [&] { ++outcome.uninstalled; };
    TarselUninstaller(std::move(options)).uninstall();
    return outcome;
  }

  fs::path folder_;
};

TEST_F(TarselUninstallerTest, OnlyASuccessfulRemovalUnregistersAndRemovesTheDataAndTheEnabling) {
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
    EXPECT_EQ(outcome.disabled, c.succeeds ? 1 : 0) << c.pkexec << " " << c.remover;
    EXPECT_EQ(outcome.uninstalled, c.succeeds ? 1 : 0) << c.pkexec << " " << c.remover;
    EXPECT_EQ(outcome.errors,
              c.succeeds ? std::vector<std::string>{} : std::vector<std::string>{TarselUninstaller::kFailure})
        << c.pkexec << " " << c.remover;
    EXPECT_EQ(fs::exists(folder_ / "data" / "Config.plist"), !c.succeeds) << c.pkexec << " " << c.remover;
  }
}

}  // namespace
}  // namespace tarsel
