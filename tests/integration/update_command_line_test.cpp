// The automatic-update command line as real processes with a private settings folder: each run prints one line
// and exits; the flags persist from one run to the next.

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace orvanta {
namespace {

struct ProcessRun {
  int status = -1;
  std::string output;
  std::string errors;
};

std::string readAll(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<size_t>(n));
  return text;
}

class UpdateCommandLineTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::path(std::getenv("XDG_CACHE_HOME")) / "autoupgrade";
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "config");
    std::filesystem::create_directories(root_ / "cache");
    std::filesystem::create_directories(root_ / "shared");
    // A key of 32 bytes (Base64) and a feed address: the command line needs only their presence.
    writeConfiguration(R"({"UpdatePublicEDKey":"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=",)"
                       R"("UpdateFeedURL":"https://updates.invalid/feed.xml"})");
  }

  void writeConfiguration(const std::string& json) {
    const auto file = root_ / "client.json";
    std::ofstream(file) << json;
    ::chmod(file.c_str(), 0600);
  }

  ProcessRun run(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), ORVANTA_AUTOUPGRADE_PROBE);
    std::vector<std::string> environment = {"XDG_CONFIG_HOME=" + (root_ / "config").string(),
                                            "XDG_CACHE_HOME=" + (root_ / "cache").string(),
                                            "ORVANTA_SHARED_BASE=" + (root_ / "shared").string(),
                                            "ORVANTA_CLIENT_CONFIG=" + (root_ / "client.json").string(),
                                            "HOME=" + root_.string(),
                                            "PATH=/usr/bin:/bin"};
    std::vector<char*> argv;
    for (auto& argument : arguments)
      argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& entry : environment)
      envp.push_back(entry.data());
    envp.push_back(nullptr);
    int out[2];
    int err[2];
    EXPECT_EQ(pipe(out), 0);
    EXPECT_EQ(pipe(err), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    ProcessRun result;
    if (spawned == 0) {
      result.output = readAll(out[0]);
      result.errors = readAll(err[0]);
      int status = 0;
      waitpid(pid, &status, 0);
      result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    close(out[0]);
    close(err[0]);
    return result;
  }

  std::filesystem::path root_;
};

TEST_F(UpdateCommandLineTest, EachFormPrintsItsLineAndTheFlagsPersist) {
  struct Step {
    std::vector<std::string> arguments;
    int status;
    const char* output;
  };
  const Step steps[] = {
      {{"autoupgrade=ENABLED"}, 0, "autoupgrade is set to 'Enabled'\n"},
      {{"autoupgrade"}, 0, "Enabled\n"},
      {{"autoupgrade=checkonly"}, 0, "autoupgrade is set to 'CheckOnly'\n"},
      {{"autoupgrade"}, 0, "CheckOnly\n"},
      {{"autoupgrade=Disabled"}, 0, "autoupgrade is set to 'Disabled'\n"},
      {{"autoupgrade"}, 0, "Disabled\n"},
      {{"autoupgrade=enabled"}, 0, "autoupgrade is set to 'Enabled'\n"},
      {{"autoupgrade"}, 0, "Enabled\n"},
      {{"AUTOUPGRADE=Enabled"}, 0, "started normally\n"},
      {{"autoupgrade=CheckOnly", "autoupgrade"}, 0, "autoupgrade is set to 'CheckOnly'\n"},
      {{"autoupgrade=Disabled", "autoupgrade=Enabled"}, 0, "autoupgrade is set to 'Disabled'\n"},
      {{"autoupgrade=sometimes"}, 2, "Unknown autoupgrade value: 'sometimes'\n"},
      {{"autoupgrade="}, 2, "Unknown autoupgrade value: ''\n"},
      // The unknown words changed nothing.
      {{"autoupgrade"}, 0, "Disabled\n"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.arguments.front());
    const auto result = run(step.arguments);
    EXPECT_EQ(result.status, step.status) << result.errors;
    EXPECT_EQ(result.output, step.output);
  }
}

TEST_F(UpdateCommandLineTest, MissingSigningKeyStopsBeforePrintingAnything) {
  writeConfiguration(R"({"UpdateFeedURL":"https://updates.invalid/feed.xml"})");
  const auto result = run({"autoupgrade=Enabled"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output, "");
  EXPECT_NE(result.errors.find(
                "Missing or empty configuration key 'UpdatePublicEDKey'. Application cannot continue."),
            std::string::npos);
}

}  // namespace
}  // namespace orvanta
