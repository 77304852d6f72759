#include "client/logging/applogger/os_output_delegate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "client/logging/applogger/fake_system_log.h"

namespace orvanta {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

LogEntry entry(std::string component, LoggerVerbosity verbosity, std::string message) {
  return LogEntry{LogTimestamp(std::chrono::duration<double>(2.0)), std::move(component), verbosity,
                  std::move(message)};
}

TEST(OSOutputDelegateTest, OneHandlePerComponentAndLevelsMappedToSystemLogTypes) {
  auto log = std::make_shared<FakeSystemLog>();
  OSOutputDelegate output("com.orvanta.tarsel", LogEntryFormatter::normal(), log);
  EXPECT_EQ(output.verbosity(), LoggerVerbosity::debug);
  EXPECT_EQ(output.cadence(), LoggingCadence::immediate);

  output.callback(entry("Socket", LoggerVerbosity::warning, "slow"));
  output.callback(entry("Socket", LoggerVerbosity::status, "up"));
  output.callback(entry("", LoggerVerbosity::fatal, "gone"));
  EXPECT_THAT(log->handles(),
              ElementsAre(Pair("com.orvanta.tarsel", "Socket"), Pair("com.orvanta.tarsel", "")));

  auto records = log->records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].type, SystemLogType::error);
  EXPECT_EQ(records[0].text, "[Socket][W] slow");
  EXPECT_EQ(records[1].type, SystemLogType::info);
  EXPECT_EQ(records[2].type, SystemLogType::fault);
  EXPECT_EQ(records[2].category, "");
}

TEST(OSOutputDelegateTest, LevelToTypeTable) {
  const std::pair<LoggerVerbosity, SystemLogType> cases[] = {
      {LoggerVerbosity::status, SystemLogType::info}, {LoggerVerbosity::fatal, SystemLogType::fault},
      {LoggerVerbosity::error, SystemLogType::error}, {LoggerVerbosity::warning, SystemLogType::error},
      {LoggerVerbosity::info, SystemLogType::info},   {LoggerVerbosity::debug, SystemLogType::debug},
      {LoggerVerbosity::trace, SystemLogType::debug},
  };
  for (const auto& [level, type] : cases)
    EXPECT_EQ(OSOutputDelegate::systemLogType(level), type) << letter(level);
}

// A syslog socket of the test's own, in a private folder.
class SyslogReceiver {
 public:
  SyslogReceiver() {
    char pattern[] = "/tmp/orvanta-syslog-XXXXXX";
    folder_ = mkdtemp(pattern);
    path_ = folder_ + "/log";
    fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof(address.sun_path) - 1);
    bound_ = bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    timeval timeout{5, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
  }
  ~SyslogReceiver() {
    close(fd_);
    unlink(path_.c_str());
    rmdir(folder_.c_str());
  }

  bool bound() const { return bound_; }
  const std::string& path() const { return path_; }

  std::string receive() {
    char buffer[4096];
    const ssize_t size = recv(fd_, buffer, sizeof(buffer), 0);
    return size > 0 ? std::string(buffer, static_cast<std::size_t>(size)) : std::string();
  }

 private:
  std::string folder_;
  std::string path_;
  int fd_ = -1;
  bool bound_ = false;
};

TEST(OSOutputDelegateTest, PlatformSystemLogWritesSyslogRecordsWhereThereIsNoJournal) {
  SyslogReceiver receiver;
  ASSERT_TRUE(receiver.bound());
  auto log = SystemLog::platform("/nonexistent/journal/socket", receiver.path());
  OSOutputDelegate output("orvanta-tests", LogEntryFormatter::normal(), log);
  output.callback(entry("Test", LoggerVerbosity::debug, "system log line"));
  output.callback(entry("Test", LoggerVerbosity::fatal, "fault line"));

  // Facility user (8) plus the priority: debug 7, critical 2; then the identifier with our pid.
  const std::string tag = "orvanta-tests[" + std::to_string(getpid()) + "]: ";
  const std::string first = receiver.receive();
  EXPECT_EQ(first.rfind("<15>", 0), 0u) << first;
  EXPECT_THAT(first, ::testing::EndsWith(tag + "[Test][D] system log line"));
  const std::string second = receiver.receive();
  EXPECT_EQ(second.rfind("<10>", 0), 0u) << second;
  EXPECT_THAT(second, ::testing::EndsWith(tag + "[Test][F] fault line"));
}

}  // namespace
}  // namespace orvanta
