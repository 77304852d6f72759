#include "agent/ui/panes/logs_form.h"

#include <gtest/gtest.h>

#include <mutex>

#include "agent/ui/panes/fake_pane_services.h"
#include "platform/ipc/fake_bus.h"

namespace tarsel {
namespace {

TEST(LogsFormTest, LoadingCountsOnlyExactlyTrue) {
  struct Case {
    std::optional<std::string> enableLog;
    std::optional<std::string> uploadLog;
    bool enabled;
    bool uploads;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, false, false},
      {"true", "true", true, true},
      {"True", "TRUE", false, false},
      {"true ", "1", false, false},
      {"false", "true", false, true},
      {"yes", "", false, false},
  };
  for (const auto& c : cases) {
    FakePaneServices services;
    if (c.enableLog)
      services.plain[StorageKey::enableLog] = *c.enableLog;
    if (c.uploadLog)
      services.plain[StorageKey::uploadLog] = *c.uploadLog;
    LogsForm form(services);
    form.load();
    EXPECT_EQ(form.enableLog(), c.enabled) << c.enableLog.value_or("<none>");
    EXPECT_EQ(form.uploadLog(), c.uploads) << c.uploadLog.value_or("<none>");
    EXPECT_EQ(form.showLogsEnabled(), c.enabled);
    EXPECT_TRUE(services.writes.empty());
    EXPECT_EQ(form.uuid(), "");
  }
}

TEST(LogsFormTest, EachSwitchStoresItsTextAndReportsOnce) {
  struct Case {
    StorageKey key;
    void (LogsForm::*toggle)(bool);
  };
  const Case cases[] = {{StorageKey::enableLog, &LogsForm::enableLogToggled},
                        {StorageKey::uploadLog, &LogsForm::uploadLogToggled}};
  for (const auto& c : cases) {
    FakePaneServices services;
    services.plain[StorageKey::uuid] = "8b1f-uuid";
    LogsForm form(services);
    form.load();
    EXPECT_EQ(form.uuid(), "8b1f-uuid");
    (form.*c.toggle)(true);
    (form.*c.toggle)(false);
    using W = std::pair<StorageKey, std::string>;
    EXPECT_EQ(services.writes, (std::vector{W{c.key, "true"}, W{c.key, "false"}}));
    EXPECT_EQ(services.posted, (std::vector{FakePaneServices::syncFields(), FakePaneServices::syncFields()}));
  }
  FakePaneServices services;
  LogsForm form(services);
  form.load();
  form.enableLogToggled(true);
  EXPECT_TRUE(form.showLogsEnabled()) << "the button works at once";
}

TEST(LogsFormTest, FileUriEncodesEverythingButPlainCharacters) {
  EXPECT_EQ(fileUri("/home/a b/Tarsel Client-01.log"), "file:///home/a%20b/Tarsel%20Client-01.log");
  EXPECT_EQ(fileUri("/x/%'\"\xc3\xa9;"), "file:///x/%25%27%22%C3%A9%3B");
}

TEST(LogsFormTest, TheFileManagerSelectsTheFileElseItsFolderOpens) {
  const std::filesystem::path file = "/home/ann/logs/TarselClient-16-12-2026.log";
  auto hub = platform::ipc::FakeBusHub::make();
  auto manager = hub->connect({1000, 7});
  auto agent = hub->connect({1000, 8});
  std::vector<std::vector<std::string>> spawned;
  const auto spawn = [&](const std::vector<std::string>& argv) {
    spawned.push_back(argv);
    return true;
  };

  // No file manager on the bus: its folder through xdg-open.
  EXPECT_TRUE(revealInFileManager(file, agent, spawn));
  EXPECT_EQ(spawned, (std::vector<std::vector<std::string>>{{"xdg-open", "/home/ann/logs"}}));
  spawned.clear();
  EXPECT_TRUE(revealInFileManager(file, nullptr, spawn));
  EXPECT_EQ(spawned.size(), 1u);
  spawned.clear();

  std::mutex mutex;
  std::vector<platform::ipc::BusValue> received;
  ASSERT_TRUE(manager->requestName("org.freedesktop.FileManager1"));
  auto object = manager->exportObject("/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
                                      [&](const platform::ipc::IncomingCall& call) {
                                        std::lock_guard lock(mutex);
                                        if (call.member == "ShowItems")
                                          received = call.arguments;
                                        return platform::ipc::MethodResult{};
                                      });
  EXPECT_TRUE(revealInFileManager(file, agent, spawn));
  EXPECT_TRUE(spawned.empty());
  std::lock_guard lock(mutex);
  ASSERT_EQ(received.size(), 2u);
  ASSERT_EQ(received[0].children().size(), 1u);
  EXPECT_EQ(received[0].children()[0].asText(), "file://" + file.string());
  EXPECT_EQ(received[1].asText(), "");

  EXPECT_FALSE(revealInFileManager(file, nullptr, [](const std::vector<std::string>&) { return false; }));
}

}  // namespace
}  // namespace tarsel
