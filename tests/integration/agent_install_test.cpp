// The installation as a Debian user gets it: `cmake --install` into a prefix of the test's own and, where the
// test runs as root (as in CI), the package of `cpack -G DEB` into a private root with `dpkg --root`. Every
// file the programs rely on lands where they look for it and names the others under that prefix; the installed
// agent hands itself over to its user unit (a stand-in `systemctl`, since no user manager runs here); the
// removal program removes what was installed and nothing else.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/integration/x11_test_support.h"
#include "tests/integration/x11_test_windows.h"
#include "tests/support/agent_program_run.h"
#include "tests/support/client_environment.h"
#include "tests/support/eventually.h"

namespace tarsel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using orvanta::test::eventually;
using orvanta::test::runCommand;

// What every installation holds, relative to its prefix (the translation tables are added from the sources).
const std::vector<std::string> kInstalledFiles = {
    "lib/systemd/user/orvanta-tarsel.service",
    "libexec/orvanta/Kestrix",
    "libexec/orvanta/Orvanta",
    "libexec/orvanta/OrvantaTarsel",
    "libexec/orvanta/build-version",
    "libexec/orvanta/orvanta-pac-helper",
    "libexec/orvanta/orvanta-tarsel-remove",
    "libexec/orvanta/orvanta-update-install",
    "libexec/orvanta/register-url-handler",
    "share/applications/orvanta-tarsel.desktop",
    "share/applications/orvanta.desktop",
    "share/dbus-1/services/com.kelvane.Kestrix.service",
    "share/doc/orvanta/client.json.example",
    "share/icons/hicolor/128x128/apps/orvanta.png",
    "share/icons/hicolor/16x16/apps/orvanta.png",
    "share/icons/hicolor/24x24/apps/orvanta.png",
    "share/icons/hicolor/256x256/apps/orvanta.png",
    "share/icons/hicolor/32x32/apps/orvanta.png",
    "share/icons/hicolor/48x48/apps/orvanta.png",
    "share/icons/hicolor/64x64/apps/orvanta.png",
    "share/icons/hicolor/scalable/apps/orvanta.svg",
    "share/orvanta/installed-files",
    "share/polkit-1/actions/com.orvanta.tarsel.remove.policy",
    "share/polkit-1/actions/com.orvanta.update.install.policy",
};
std::string read(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every file (and link) under `root`, relative; with `folders`, the folders too.
std::set<std::string> filesUnder(const fs::path& root, bool folders = false) {
  std::set<std::string> paths;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error))
    if (folders || !it->is_directory() || it->is_symlink())
      paths.insert(fs::relative(it->path(), root).string());
  return paths;
}

// The files an installation into `prefix` must hold, the arriving ones where they are there.
std::set<std::string> expectedFiles() {
  std::set<std::string> files(kInstalledFiles.begin(), kInstalledFiles.end());
  for (const auto& entry : fs::directory_iterator(fs::path(ORVANTA_SOURCE_DIR) / "resources" / "i18n"))
    if (entry.path().extension() == ".tsv")
      files.insert("share/orvanta/i18n/" + entry.path().filename().string());
  return files;
}

// Whether the process runs: a zombie (killed, not yet collected by its parent) no longer writes anything.
bool running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

class AgentInstallTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tarsel-install-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    endUnitCopy();
    fs::remove_all(folder_);
  }

  // Kills the unit's copy and waits until it is gone. It is no child of the test (the stand-in manager
  // started it) and it writes into the run's folders: removed while it still wrote there, their removal
  // failed with "Directory not empty".
  void endUnitCopy() {
    if (unitCopy_ <= 0)
      return;
    ::kill(unitCopy_, SIGKILL);
    EXPECT_TRUE(eventually([&] { return !running(unitCopy_); }, 10s)) << "the unit's copy did not end";
    unitCopy_ = -1;
  }

  // `cmake --install` of the build into `prefix`.
  void install(const fs::path& prefix) {
    const auto result = runCommand(
        {ORVANTA_CMAKE_COMMAND, "--install", ORVANTA_BUILD_DIR, "--prefix", prefix.string()}, 300s);
    ASSERT_TRUE(result.exited && result.status == 0) << result.output;
  }

  fs::path folder_;
  pid_t unitCopy_ = -1;
};

TEST_F(AgentInstallTest, EveryFileLandsWhereTheProgramsLookAndNamesThemUnderThePrefix) {
  const fs::path prefix = folder_ / "pre fix";
  install(prefix);
  const auto expected = expectedFiles();
  EXPECT_EQ(filesUnder(prefix), expected);
  // The programs: everything in bin and libexec.
  for (const auto& program : kInstalledFiles) {
    if ((!program.starts_with("bin/") && !program.starts_with("libexec/")) ||
        program.ends_with("/build-version"))
      continue;
    struct stat info {};
    ASSERT_EQ(::stat((prefix / program).c_str(), &info), 0) << program;
    EXPECT_EQ(info.st_mode & 0555, 0555u) << program;
  }
  // The list the removal program goes by names exactly what was installed.
  std::set<std::string> listed;
  std::istringstream list(read(prefix / "share/orvanta/installed-files"));
  for (std::string line; std::getline(list, line);)
    listed.insert(line);
  EXPECT_EQ(listed, expected);

  // Each file that names a program names the installed one, quoted as its format wants (the prefix has a
  // blank).
  const std::string libexec = (prefix / "libexec" / "orvanta").string();
  struct Named {
    const char* file;
    std::string line;
  };
  const Named named[] = {
      {"lib/systemd/user/orvanta-tarsel.service", "ExecStart=\"" + libexec + "/OrvantaTarsel\"\n"},
      {"lib/systemd/user/orvanta-tarsel.service", "WantedBy=graphical-session.target\n"},
      {"share/dbus-1/services/com.kelvane.Kestrix.service", "Exec=\"" + libexec + "/Kestrix\"\n"},
      {"share/dbus-1/services/com.kelvane.Kestrix.service", "Name=com.kelvane.Kestrix\n"},
      {"share/polkit-1/actions/com.orvanta.tarsel.remove.policy",
       "<annotate key=\"org.freedesktop.policykit.exec.path\">" + libexec +
           "/orvanta-tarsel-remove</annotate>"},
      {"share/applications/orvanta.desktop", "Exec=\"" + libexec + "/Orvanta\" %u\n"},
      {"share/applications/orvanta.desktop", "MimeType=x-scheme-handler/derezudaz;\n"},
      {"share/applications/orvanta.desktop", "Icon=orvanta\n"},
      {"share/applications/orvanta-tarsel.desktop", "Exec=\"" + libexec + "/OrvantaTarsel\" configure\n"},
      {"share/applications/orvanta-tarsel.desktop", "Icon=orvanta\n"},
  };
  for (const auto& n : named)
    EXPECT_NE(read(prefix / n.file).find(n.line), std::string::npos) << n.file << " lacks " << n.line;
}

TEST_F(AgentInstallTest, TheRemovalProgramRemovesWhatWasInstalledAndNothingElse) {
  const fs::path prefix = folder_ / "prefix";
  install(prefix);
  const auto installed = expectedFiles();
  // Others' files beside ours, and one put into our own folder later.
  for (const char* other : {"bin/other", "share/applications/other.desktop", "libexec/orvanta/added later",
                            "lib/systemd/user/other.service"}) {
    fs::create_directories((prefix / other).parent_path());
    std::ofstream(prefix / other) << "not ours";
  }
  const auto result = runCommand({(prefix / "libexec/orvanta/orvanta-tarsel-remove").string()});
  ASSERT_TRUE(result.exited) << result.output;
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(filesUnder(prefix),
            (std::set<std::string>{"bin/other", "share/applications/other.desktop",
                                   "libexec/orvanta/added later", "lib/systemd/user/other.service"}));
  // Our folders are gone where nothing else is in them.
  EXPECT_FALSE(fs::exists(prefix / "share" / "orvanta"));
  EXPECT_TRUE(fs::exists(prefix / "libexec" / "orvanta"));
  for (const auto& file : installed)
    EXPECT_FALSE(fs::exists(fs::symlink_status(prefix / file))) << file;
}

// The agent started by hand from the installation hands itself over to its user unit: it enables and starts
// the unit and ends, and the unit's copy runs on and holds the single-instance lock.
TEST_F(AgentInstallTest, TheInstalledAgentHandsOverToItsUserUnit) {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr)
    GTEST_SKIP() << "no session bus: run under dbus-run-session (ctest does)";
  const fs::path prefix = folder_ / "prefix";
  install(prefix);
  orvanta::test::XvfbServer xvfb;
  std::string error;
  ASSERT_TRUE(xvfb.start(error)) << error;
  orvanta::test::AgentProgramRun run;
  ASSERT_TRUE(run.ready());
  // Before the run's folders go, however the test ends.
  struct AtScopeEnd {
    std::function<void()> action;
    ~AtScopeEnd() { action(); }
  } unitCopyEnd{[this] { endUnitCopy(); }};

  // The user manager as far as the agent asks it: "show" reports the unit's file in the prefix and its main
  // process; "enable --now" starts the unit's ExecStart as the manager would (INVOCATION_ID set, no terminal).
  const fs::path state = run.root() / "systemctl";
  fs::create_directories(state);
  const fs::path units = prefix / "lib" / "systemd" / "user";
  std::ofstream(run.binFolder() / "systemctl")
      << "#!/bin/sh\n"
         "state='"
      << state.string()
      << "'\n"
         "echo \"$*\" >> \"$state/calls\"\n"
         "for unit; do :; done\n"
         "file='"
      << units.string()
      << "'/\"$unit\"\n"
         "case \"$2\" in\n"
         "  show)\n"
         "    if [ -f \"$file\" ]; then echo LoadState=loaded; else echo LoadState=not-found; fi\n"
         "    pid=$(cat \"$state/main-pid\" 2>/dev/null)\n"
         "    if [ -n \"$pid\" ] && kill -0 \"$pid\" 2>/dev/null; then echo MainPID=$pid; else echo "
         "MainPID=0; fi\n"
         "    ;;\n"
         "  enable)\n"
         "    program=$(sed -n 's/^ExecStart=\"\\(.*\\)\"$/\\1/p' \"$file\")\n"
         // As the manager, the unit's main process is known before the program runs: the copy's own "show"
         // must find itself. Written whole (a rename), so no reader sees half of it.
         "    sh -c 'echo $$ > \"$1.new\" && mv \"$1.new\" \"$1\" && "
         "exec env INVOCATION_ID=stand-in \"$2\" </dev/null >/dev/null 2>&1' "
         "sh \"$state/main-pid\" \"$program\" &\n"
         "    ;;\n"
         "esac\n";
  fs::permissions(run.binFolder() / "systemctl", fs::perms::owner_all);
  const auto calls = [&] {
    std::vector<std::string> lines;
    std::istringstream text(read(state / "calls"));
    for (std::string line; std::getline(text, line);)
      lines.push_back(line);
    return lines;
  };

  const pid_t first = run.start((prefix / "libexec/orvanta/OrvantaTarsel").string());
  ASSERT_GT(first, 0);
  EXPECT_EQ(run.waitForExit(first, 60s), 0) << run.log();
  EXPECT_NE(run.log(first).find("Handed over to the user unit orvanta-tarsel.service"), std::string::npos)
      << run.log(first);
  ASSERT_TRUE(eventually([&] { return fs::exists(state / "main-pid"); }));
  unitCopy_ = std::stoi(read(state / "main-pid"));

  // The unit's copy asks too, finds itself the unit's main process and stays.
  ASSERT_TRUE(eventually([&] { return calls().size() >= 3; }, 60s)) << run.log();
  EXPECT_EQ(calls(),
            (std::vector<std::string>{"--user show --property=MainPID,LoadState orvanta-tarsel.service",
                                      "--user enable --now orvanta-tarsel.service",
                                      "--user show --property=MainPID,LoadState orvanta-tarsel.service"}));
  EXPECT_EQ(::kill(unitCopy_, 0), 0) << "the unit's copy ended; its log:\n" << run.log(unitCopy_);
  // It holds the single-instance lock: a copy started now would be the duplicate.
  const int lock = ::open((run.runtimeFolder() / "OrvantaTarsel.lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(lock, 0);
  EXPECT_NE(::flock(lock, LOCK_EX | LOCK_NB), 0);
  ::close(lock);
}

// Runs `argv` as if the package were installed on this machine: in a mount namespace of its own (the machine's
// mounts stay as they are), the root's /usr laid over the machine's and the machine's client configuration
// folder, if any, hidden. The process keeps the test's environment and becomes `argv` (same process id).
std::vector<std::string> inRoot(const fs::path& root, const std::vector<std::string>& argv) {
  std::vector<std::string> command = {
      "unshare",
      "--mount",
      "--propagation",
      "private",
      "sh",
      "-c",
      "mount -t overlay overlay -o \"lowerdir=$0/usr:/usr\" /usr || exit 97; "
      "if [ -d /etc/orvanta ]; then mount -t tmpfs tmpfs /etc/orvanta || exit 97; fi; exec \"$@\"",
      root.string()};
  command.insert(command.end(), argv.begin(), argv.end());
  return command;
}

// The viewable window titled `title` that process `pid` made (any process: 0), once it shows.
std::optional<orvanta::test::XWindowInfo> waitForWindow(const std::string& title,
                                                        long pid,
                                                        std::chrono::seconds timeout = 60s) {
  std::optional<orvanta::test::XWindowInfo> found;
  eventually(
      [&] {
        for (const auto& window : orvanta::test::topLevelWindows())
          if (window.viewable && window.title == title && (pid == 0 || window.pid == pid))
            found = window;
        return found.has_value();
      },
      timeout);
  return found;
}

// As root only: the package goes into a root of the test's own, as dpkg puts it on a system, with its user
// unit enabled for every user and the client registered as the link handler; the installed client, started as
// a person starts it, says in a window what its configuration lacks, starts with the shipped example filled
// in, and takes a session link from xdg-open on a desktop xdg-open does not know; the installed removal
// program hands the removal to the package manager, which takes every file and the enabling away.
TEST_F(AgentInstallTest, ThePackageInstallsIntoARootAndItsRemovalProgramRemovesIt) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "the package is installed as root (CI runs the tests as root)";
  if (!fs::exists("/usr/bin/dpkg") || !fs::exists("/usr/bin/dpkg-deb"))
    GTEST_SKIP() << "no dpkg on this machine";
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr)
    GTEST_SKIP() << "no session bus: run under dbus-run-session (ctest does)";
  const fs::path packages = folder_ / "packages";
  const auto built =
      runCommand({ORVANTA_CPACK_COMMAND, "-G", "DEB", "--config",
                  std::string(ORVANTA_BUILD_DIR) + "/CPackConfig.cmake", "-B", packages.string()},
                 900s);
  ASSERT_TRUE(built.exited && built.status == 0) << built.output;
  fs::path deb;
  for (const auto& entry : fs::directory_iterator(packages))
    if (entry.path().extension() == ".deb")
      deb = entry.path();
  ASSERT_FALSE(deb.empty()) << built.output;

  // What it depends on: the libraries found by dpkg-shlibdeps, and the programs it runs.
  const auto control = runCommand({"dpkg-deb", "-f", deb.string(), "Package", "Depends"});
  ASSERT_TRUE(control.exited && control.status == 0) << control.output;
  for (const char* needed :
       {"Package: orvanta", "libc6", "libqt6core6", "pkexec | policykit-1", "systemd", "desktop-file-utils"})
    EXPECT_NE(control.output.find(needed), std::string::npos) << needed << " in\n" << control.output;

  const fs::path root = folder_ / "root";
  for (const char* folder : {"var/lib/dpkg/info", "var/lib/dpkg/updates"})
    fs::create_directories(root / folder);
  std::ofstream(root / "var/lib/dpkg/status");
  std::ofstream(root / "var/lib/dpkg/available");
  // The root holds no other package, so the dependencies cannot be met there.
  const auto installed = runCommand({"dpkg", "--root=" + root.string(), "--force-script-chrootless",
                                     "--force-depends", "--install", deb.string()},
                                    300s);
  ASSERT_TRUE(installed.exited && installed.status == 0) << installed.output;
  const fs::path usr = root / "usr";
  // The desktop's database of entries, where the machine has its tool, names the client for session links.
  ASSERT_EQ(runCommand({"sh", "-c", "command -v update-desktop-database && command -v xdg-open"}).status, 0)
      << "desktop-file-utils and xdg-utils are missing (scripts/packages/packaging.txt)";
  auto expected = expectedFiles();
  expected.insert("share/applications/mimeinfo.cache");
  EXPECT_EQ(filesUnder(usr), expected);
  EXPECT_FALSE(fs::exists(usr / "bin" / "kestrixctl")) << "kestrixctl is a build-tree tool";
  EXPECT_NE(read(usr / "lib/systemd/user/orvanta-tarsel.service")
                .find("ExecStart=\"/usr/libexec/orvanta/OrvantaTarsel\""),
            std::string::npos);
  // Unquoted: xdg-open's generic fallback runs the line's first word as it stands.
  EXPECT_NE(read(usr / "share/applications/orvanta.desktop").find("\nExec=/usr/libexec/orvanta/Orvanta %u\n"),
            std::string::npos)
      << read(usr / "share/applications/orvanta.desktop");
  // Every user's handler of session links: the desktop's database of entries names the client.
  EXPECT_NE(
      read(usr / "share/applications/mimeinfo.cache").find("x-scheme-handler/derezudaz=orvanta.desktop;"),
      std::string::npos)
      << read(usr / "share/applications/mimeinfo.cache");
  const fs::path enabled = root / "etc/systemd/user/graphical-session.target.wants/orvanta-tarsel.service";
  const bool haveSystemctl = runCommand({"systemctl", "--version"}).exited;
  if (haveSystemctl)
    EXPECT_TRUE(fs::is_symlink(enabled));

  // The installed programs as a person meets them: a desktop of its own, the person's folders empty.
  const auto layOver = runCommand(inRoot(root, {"true"}));
  ASSERT_EQ(layOver.status, 0) << "cannot lay the root over /usr in a mount namespace: " << layOver.output;
  {
    orvanta::test::XvfbServer xvfb;
    std::string error;
    ASSERT_TRUE(xvfb.start(error)) << error;
    const fs::path person = folder_ / "person";
    for (const char* folder : {"home", "config", "cache", "data", "runtime", "shared"})
      fs::create_directories(person / folder);
    fs::permissions(person / "runtime", fs::perms::owner_all);
    orvanta::test::useClientEnvironment(person);
    ::unsetenv("ORVANTA_CLIENT_CONFIG");
    const auto clientLog = [&](pid_t pid) {
      const auto file = orvanta::test::processLogFile(person / "shared", pid);
      return file ? read(*file) : std::string();
    };
    const std::string client = "/usr/libexec/orvanta/Orvanta";

    // No configuration: a window names the key and the files looked at, and stays until it is closed.
    {
      orvanta::test::ChildProcess run;
      ASSERT_TRUE(run.start(inRoot(root, {client})));
      const pid_t pid = run.pid();
      const auto window = waitForWindow("Orvanta cannot start", pid);
      ASSERT_TRUE(window) << clientLog(pid);
      // The window's text is in the log too (written a moment later).
      EXPECT_TRUE(eventually(
          [&] { return clientLog(pid).find("Cannot start, shown in a window") != std::string::npos; }, 30s))
          << clientLog(pid);
      const auto log = clientLog(pid);
      for (const std::string& named :
           std::vector<std::string>{"\"APIBaseURL\"", "/etc/orvanta/client.json: not found",
                                    (person / "config/orvanta/client.json").string() + ": not found",
                                    "/usr/share/doc/orvanta/client.json.example"})
        EXPECT_NE(log.find(named), std::string::npos) << named << " in\n" << log;
      // Nobody has read it yet: it is still there a moment later.
      std::this_thread::sleep_for(2s);
      EXPECT_FALSE(run.waitExit(0s)) << "the window went without being closed";
      // The person presses its OK button (in the middle of the lower panel, the lower two fifths).
      const auto click = runCommand({"xdotool", "mousemove", std::to_string(window->x + window->width / 2),
                                     std::to_string(window->y + window->height * 4 / 5), "click", "1"});
      ASSERT_TRUE(click.exited && click.status == 0) << click.output;
      EXPECT_EQ(run.waitExit(30s), 1) << clientLog(pid);
    }

    // The shipped example, its addresses filled in, in the person's configuration file: the code prompt.
    {
      fs::create_directories(person / "config/orvanta");
      std::string example = read(usr / "share/doc/orvanta/client.json.example");
      for (const std::string placeholder : {"https://api.example.com", "https://edge.example.com"}) {
        const auto at = example.find(placeholder);
        ASSERT_NE(at, std::string::npos) << placeholder;
        example.replace(at, placeholder.size(), "https://127.0.0.1:9");
      }
      const fs::path file = person / "config/orvanta/client.json";
      std::ofstream(file) << example;
      fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
      orvanta::test::ChildProcess run;
      // As root the client stays open without a code only as the agent starts it.
      ASSERT_TRUE(run.start(inRoot(root, {client, "-service"})));
      const pid_t pid = run.pid();
      EXPECT_TRUE(waitForWindow("Orvanta", pid)) << clientLog(pid);
      EXPECT_EQ(clientLog(pid).find("Cannot start"), std::string::npos) << clientLog(pid);
      ::kill(pid, SIGTERM);
      EXPECT_EQ(run.waitExit(30s), 0) << clientLog(pid);
    }

    // A session link through xdg-open on a desktop it does not recognise: its generic fallback finds the
    // handler in the desktop's database and runs the entry's Exec= line.
    {
      orvanta::test::ChildProcess opener;
      ASSERT_TRUE(opener.start(
          inRoot(root, {"env", "-u", "XDG_CURRENT_DESKTOP", "-u", "DESKTOP_SESSION", "-u", "KDE_FULL_SESSION",
                        "-u", "GNOME_DESKTOP_SESSION_ID", "-u", "BROWSER", "XDG_DATA_DIRS=/usr/share",
                        "xdg-open", "derezudaz://join?code=482913765"})));
      const auto window = waitForWindow("Orvanta", 0);
      ASSERT_TRUE(window) << "no client window after xdg-open";
      const auto pid = static_cast<pid_t>(window->pid);
      EXPECT_TRUE(
          eventually([&] { return clientLog(pid).find("Handle Deeplink URL: ") != std::string::npos; }, 30s))
          << clientLog(pid);
      ::kill(pid, SIGTERM);
      // xdg-open waits for the program it ran and answers its status.
      EXPECT_EQ(opener.waitExit(30s), 0) << clientLog(pid);
    }
  }

  const auto removed = runCommand({(usr / "libexec/orvanta/orvanta-tarsel-remove").string()}, 300s);
  ASSERT_TRUE(removed.exited) << removed.output;
  EXPECT_EQ(removed.status, 0) << removed.output;
  EXPECT_EQ(filesUnder(usr), std::set<std::string>{});
  EXPECT_FALSE(fs::exists(fs::symlink_status(enabled)));
  const auto status = runCommand({"dpkg", "--root=" + root.string(), "--status", "orvanta"});
  EXPECT_EQ(status.output.find("Status: install ok installed"), std::string::npos) << status.output;
}

}  // namespace
}  // namespace tarsel
