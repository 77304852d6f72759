#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "client/commandagent/ai_agent_running_command.h"
#include "client/commandagent/annotate_stderr.h"
#include "client/commandagent/command_files.h"
#include "client/commandagent/shell_run_outcome.h"
#include "client/commandagent/shell_utils.h"

namespace orvanta {
namespace {

class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string error;
    path_ = *command_files::makePrivateFolder("orvanta-test-", error);
  }
  ~TemporaryFolder() { command_files::removeFolder(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

TEST(CommandRecordsTest, AnnotateStderrWordsCancelAndTimeOut) {
  struct Case {
    std::string stderrText;
    bool timedOut, cancelled;
    double timeout;
    std::string expected;
  };
  const std::vector<Case> cases{
      {"", false, true, 1800, "AI agent command was cancelled."},
      {"", true, true, 1800, "AI agent command was cancelled."},
      {"boom", true, false, 90, "boom\nAI agent command timed out after 90 seconds."},
      {"boom", true, false, 120, "boom\nAI agent command timed out after 2 minutes."},
      {"", true, false, 1800, "AI agent command timed out after 30 minutes."},
      {"", true, false, 30, "AI agent command timed out after 30 seconds."},
      {"", true, false, 120.5, "AI agent command timed out after 2 minutes."},
      {"", true, false, 59.9, "AI agent command timed out after 59 seconds."},
      {"", true, false, NAN, "AI agent command timed out after 0 seconds."},
      {"keep\n", false, false, 90, "keep\n"},
      {"", false, false, 90, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(annotateStderr(c.stderrText, c.timedOut, c.cancelled, c.timeout), c.expected) << c.expected;
}

TEST(CommandRecordsTest, ReadPIDFileTakesOneTrimmedDecimalNumber) {
  TemporaryFolder folder;
  struct Case {
    std::string content;
    std::optional<std::int32_t> expected;
  };
  const std::vector<Case> cases{
      {" 4711\n", 4711},
      {"", std::nullopt},
      {"\n", std::nullopt},
      {"+12", 12},
      {"-3", -3},
      {"+-5", std::nullopt},
      {"12abc", std::nullopt},
      {"1 2", std::nullopt},
      {"2147483647", 2147483647},
      {"2147483648", std::nullopt},
      {"0x10", std::nullopt},
      {"124", 124},
  };
  for (const auto& c : cases) {
    auto file = folder.path() / "value";
    std::ofstream(file, std::ios::trunc) << c.content;
    EXPECT_EQ(command_files::readPIDFile(file), c.expected) << "'" << c.content << "'";
  }
  EXPECT_EQ(command_files::readPIDFile(folder.path() / "missing"), std::nullopt);
  // A link is not followed: a file that names another is no number.
  std::ofstream(folder.path() / "real") << "77";
  std::filesystem::create_symlink(folder.path() / "real", folder.path() / "link");
  EXPECT_EQ(command_files::readPIDFile(folder.path() / "link"), std::nullopt);
}

TEST(CommandRecordsTest, ShellQuotedAndCommandFileData) {
  EXPECT_EQ(ShellUtils::shellQuoted("plain"), "'plain'");
  EXPECT_EQ(ShellUtils::shellQuoted(""), "''");
  EXPECT_EQ(ShellUtils::shellQuoted("it's"), "'it'\\''s'");
  EXPECT_EQ(ShellUtils::shellQuoted("'"), "''\\'''");
  EXPECT_EQ(ShellUtils::shellQuoted("$(rm -rf ~) `x` \"y\""), "'$(rm -rf ~) `x` \"y\"'");

  EXPECT_EQ(ShellUtils::commandFileData("ls"), "ls\n");
  EXPECT_EQ(ShellUtils::commandFileData("ls\n"), "ls\n");
  EXPECT_EQ(ShellUtils::commandFileData(""), "\n");
  EXPECT_EQ(ShellUtils::commandFileData("a\n\n"), "a\n\n");
}

TEST(CommandRecordsTest, QuotedWordsSurviveARealShell) {
  for (std::string text : {"it's", "a b", "$HOME", "'\\''", "\"; echo pwned; \"", "line\nbreak"}) {
    auto output =
        ShellUtils::runAndReadOutput("/bin/sh", {"-c", "printf '%s' " + ShellUtils::shellQuoted(text)});
    EXPECT_EQ(output, text);
  }
}

TEST(CommandRecordsTest, ShellRunOutcomeDescriptions) {
  EXPECT_EQ(ShellRunOutcome(ShellRunOutcome::Terminated{0, "", ""}).description(), "exitCode: 0");
  EXPECT_EQ(ShellRunOutcome(ShellRunOutcome::Terminated{-2, "", ""}).description(), "exitCode: -2");
  EXPECT_EQ(ShellRunOutcome(ShellRunOutcome::FailedToLaunch{-1, "Could not create capture files", "", ""})
                .description(),
            "error: -1, errorDescription: Could not create capture files");
  EXPECT_EQ(ShellRunOutcome(ShellRunOutcome::TimedOutWaitingForExit{30, "", ""}).description(),
            "status: timedOutAfter30s (command exit code not captured)");
  EXPECT_EQ(ShellRunOutcome(ShellRunOutcome::TimedOutWaitingForExit{29.2, "", ""}).description(),
            "status: timedOutAfter30s (command exit code not captured)");
}

TEST(CommandRecordsTest, CancelRunsTheStopActionOnceAndLateActionsAtOnce) {
  {
    AIAgentRunningCommand running;
    int stops = 0;
    running.setOnCancel([&] { ++stops; });
    EXPECT_FALSE(running.cancelled());
    running.cancel();
    running.cancel();
    EXPECT_TRUE(running.cancelled());
    EXPECT_EQ(stops, 1);
  }
  {
    // A cancel before the mode has something to stop stops it as soon as it has.
    AIAgentRunningCommand running;
    running.cancel();
    int stops = 0;
    running.setOnCancel([&] { ++stops; });
    EXPECT_EQ(stops, 1);
    running.setOnCancel([&] { ++stops; });
    running.cancel();
    EXPECT_EQ(stops, 1);
  }
}

TEST(CommandRecordsTest, PrivateFoldersAndFilesRefuseLinks) {
  std::string error;
  auto folder = command_files::makePrivateFolder("orvanta-test-", error);
  ASSERT_TRUE(folder) << error;
  EXPECT_EQ(std::filesystem::status(*folder).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  auto target = *folder / "target";
  std::filesystem::create_symlink(target, *folder / "link");
  EXPECT_FALSE(command_files::createEmpty(*folder / "link", error));
  EXPECT_LT(command_files::openForWriting(*folder / "link", error), 0);
  // An atomic write replaces the link itself.
  ASSERT_TRUE(command_files::writeAtomically(*folder / "link", "data", 0600, error)) << error;
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_FALSE(std::filesystem::is_symlink(*folder / "link"));
  EXPECT_EQ(command_files::readSmallFile(*folder / "link"), "data");
  command_files::removeFolder(*folder);
}

TEST(CommandRecordsTest, UUIDsAreUpperCaseVersionFour) {
  auto uuid = command_files::newUpperCaseUUID();
  ASSERT_EQ(uuid.size(), 36u);
  EXPECT_EQ(uuid[14], '4');
  EXPECT_NE(uuid, command_files::newUpperCaseUUID());
  for (char c : uuid)
    EXPECT_TRUE(c == '-' || std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F')) << uuid;
}

}  // namespace
}  // namespace orvanta
