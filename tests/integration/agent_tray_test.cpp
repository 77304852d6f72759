// The agent's status item as a desktop's tray sees it: a stand-in status-notifier watcher on the session bus
// (dbus-run-session), the real program on an Xvfb display; the item registers with the watcher and its menu,
// read over the bus (com.canonical.dbusmenu), holds the five entries with their enabling, and the enabling
// follows the agent's model; each entry answers in a window. Without a watcher the program opens its configure
// window instead.
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>

#include <future>

#include <gtest/gtest.h>

#include "agent/ui/permissions_view_model.h"
#include "agent/ui/tarsel_status_item.h"
#include "agent/ui/tarsel_view_model.h"
#include "tests/integration/x11_test_support.h"
#include "tests/integration/x11_test_windows.h"
#include "tests/support/agent_program_run.h"
#include "tests/support/eventually.h"

namespace tarsel {
namespace {

using namespace std::chrono_literals;
using orvanta::test::eventually;

// Owns "org.kde.StatusNotifierWatcher" and records the items that register, on a thread of its own.
class StandInWatcher final {
 public:
  ~StandInWatcher() { stop(); }

  bool start() {
    if (sd_bus_open_user(&bus_) < 0)
      return false;
    if (sd_bus_add_object_vtable(bus_, &slot_, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                                 kVtable, this) < 0)
      return false;
    if (sd_bus_request_name(bus_, "org.kde.StatusNotifierWatcher", 0) < 0)
      return false;
    thread_ = std::thread([this] {
      while (!stopping_) {
        if (sd_bus_process(bus_, nullptr) > 0)
          continue;
        sd_bus_wait(bus_, 100000);
      }
    });
    return true;
  }

  void stop() {
    stopping_ = true;
    if (thread_.joinable())
      thread_.join();
    slot_ = sd_bus_slot_unref(slot_);
    bus_ = sd_bus_flush_close_unref(bus_);
  }

  std::vector<std::string> items() {
    std::lock_guard lock(mutex_);
    return items_;
  }

 private:
  static int registerItem(sd_bus_message* message, void* data, sd_bus_error*) {
    auto* self = static_cast<StandInWatcher*>(data);
    const char* service = nullptr;
    if (int r = sd_bus_message_read(message, "s", &service); r < 0)
      return r;
    std::string name = service;
    // Some items send their object path only: they are then reached at the sender's name.
    if (name.empty() || name.front() == '/')
      name = sd_bus_message_get_sender(message);
    {
      std::lock_guard lock(self->mutex_);
      self->items_.push_back(name);
    }
    return sd_bus_reply_method_return(message, "");
  }
  static int registerHost(sd_bus_message* message, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(message, "");
  }
  static int hostRegistered(sd_bus*,
                            const char*,
                            const char*,
                            const char*,
                            sd_bus_message* reply,
                            void*,
                            sd_bus_error*) {
    return sd_bus_message_append(reply, "b", 1);
  }
  static int protocolVersion(sd_bus*,
                             const char*,
                             const char*,
                             const char*,
                             sd_bus_message* reply,
                             void*,
                             sd_bus_error*) {
    return sd_bus_message_append(reply, "i", 0);
  }
  static int registeredItems(sd_bus*,
                             const char*,
                             const char*,
                             const char*,
                             sd_bus_message* reply,
                             void* data,
                             sd_bus_error*) {
    auto* self = static_cast<StandInWatcher*>(data);
    int r = sd_bus_message_open_container(reply, 'a', "s");
    std::lock_guard lock(self->mutex_);
    for (const auto& item : self->items_)
      if (r >= 0)
        r = sd_bus_message_append(reply, "s", item.c_str());
    return r < 0 ? r : sd_bus_message_close_container(reply);
  }

  static constexpr sd_bus_vtable kVtable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("RegisterStatusNotifierItem", "s", "", registerItem, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("RegisterStatusNotifierHost", "s", "", registerHost, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_PROPERTY("IsStatusNotifierHostRegistered", "b", hostRegistered, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("ProtocolVersion", "i", protocolVersion, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("RegisteredStatusNotifierItems", "as", registeredItems, 0, 0),
      SD_BUS_SIGNAL("StatusNotifierItemRegistered", "s", 0),
      SD_BUS_SIGNAL("StatusNotifierItemUnregistered", "s", 0),
      SD_BUS_SIGNAL("StatusNotifierHostRegistered", "", 0),
      SD_BUS_VTABLE_END};

  sd_bus* bus_ = nullptr;
  sd_bus_slot* slot_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::vector<std::string> items_;
};

struct MenuEntry {
  std::string label;
  bool enabled = true;
  // The entry's id in the menu's layout (what a click names); not compared.
  int32_t id = 0;
  bool operator==(const MenuEntry& other) const { return label == other.label && enabled == other.enabled; }
};

// The top level of an item's menu (GetLayout of com.canonical.dbusmenu); none when it cannot be read.
std::optional<std::vector<MenuEntry>> readMenu(const std::string& service) {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0)
    return std::nullopt;
  std::optional<std::vector<MenuEntry>> result;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  const char* menuPath = nullptr;
  std::string path = "/MenuBar";
  if (sd_bus_get_property(bus, service.c_str(), "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Menu",
                          &error, &reply, "o") >= 0 &&
      sd_bus_message_read(reply, "o", &menuPath) >= 0 && menuPath)
    path = menuPath;
  reply = sd_bus_message_unref(reply);
  sd_bus_error_free(&error);
  if (sd_bus_call_method(bus, service.c_str(), path.c_str(), "com.canonical.dbusmenu", "GetLayout", &error,
                         &reply, "iias", 0, -1, 0) >= 0) {
    uint32_t revision = 0;
    int32_t id = 0;
    std::vector<MenuEntry> entries;
    bool ok = sd_bus_message_read(reply, "u", &revision) >= 0 &&
              sd_bus_message_enter_container(reply, 'r', "ia{sv}av") >= 0 &&
              sd_bus_message_read(reply, "i", &id) >= 0 && sd_bus_message_skip(reply, "a{sv}") >= 0 &&
              sd_bus_message_enter_container(reply, 'a', "v") >= 0;
    while (ok && sd_bus_message_enter_container(reply, 'v', "(ia{sv}av)") > 0) {
      MenuEntry entry;
      ok = sd_bus_message_enter_container(reply, 'r', "ia{sv}av") >= 0 &&
           sd_bus_message_read(reply, "i", &entry.id) >= 0 &&
           sd_bus_message_enter_container(reply, 'a', "{sv}") >= 0;
      while (ok && sd_bus_message_enter_container(reply, 'e', "sv") > 0) {
        const char* key = nullptr;
        ok = sd_bus_message_read(reply, "s", &key) >= 0;
        const char* contents = nullptr;
        if (ok && std::string(key) == "label" && sd_bus_message_peek_type(reply, nullptr, &contents) >= 0 &&
            std::string(contents) == "s") {
          const char* label = nullptr;
          ok = sd_bus_message_enter_container(reply, 'v', "s") >= 0 &&
               sd_bus_message_read(reply, "s", &label) >= 0 && sd_bus_message_exit_container(reply) >= 0;
          if (ok)
            entry.label = label;
        } else if (ok && std::string(key) == "enabled") {
          int enabled = 1;
          ok = sd_bus_message_enter_container(reply, 'v', "b") >= 0 &&
               sd_bus_message_read(reply, "b", &enabled) >= 0 && sd_bus_message_exit_container(reply) >= 0;
          entry.enabled = enabled != 0;
        } else if (ok) {
          ok = sd_bus_message_skip(reply, "v") >= 0;
        }
        ok = ok && sd_bus_message_exit_container(reply) >= 0;
      }
      ok = ok && sd_bus_message_exit_container(reply) >= 0 && sd_bus_message_skip(reply, "av") >= 0 &&
           sd_bus_message_exit_container(reply) >= 0 && sd_bus_message_exit_container(reply) >= 0;
      entries.push_back(entry);
    }
    if (ok)
      result = entries;
  }
  sd_bus_message_unref(reply);
  sd_bus_error_free(&error);
  sd_bus_flush_close_unref(bus);
  return result;
}

// Calls `member` of `interface` at `path` of the item's `service` with the arguments of `types`; whether the
// call was answered without an error.
template <typename... Arguments>
bool callItem(const std::string& service,
              const char* path,
              const char* interface,
              const char* member,
              const char* types,
              Arguments... arguments) {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0)
    return false;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  const int r =
      sd_bus_call_method(bus, service.c_str(), path, interface, member, &error, nullptr, types, arguments...);
  sd_bus_error_free(&error);
  sd_bus_flush_close_unref(bus);
  return r >= 0;
}

// A click on the menu entry, as the desktop's tray sends it (com.canonical.dbusmenu Event "clicked").
bool clickEntry(const std::string& service, const MenuEntry& entry) {
  return callItem(service, "/MenuBar", "com.canonical.dbusmenu", "Event", "isvu", entry.id, "clicked", "i", 0,
                  0u);
}

// The viewable windows of process `pid`, bottom to top.
std::vector<orvanta::test::XWindowInfo> windowsOf(pid_t pid) {
  std::vector<orvanta::test::XWindowInfo> windows;
  for (const auto& window : orvanta::test::topLevelWindows())
    if (window.viewable && window.pid == pid)
      windows.push_back(window);
  return windows;
}

// Where in the stacking order (bottom first) the viewable window of `pid` titled `title` is; none before it
// shows.
std::optional<std::size_t> stackedAt(pid_t pid, const std::string& title) {
  const auto windows = windowsOf(pid);
  for (std::size_t i = 0; i < windows.size(); ++i)
    if (windows[i].title == title)
      return i;
  return std::nullopt;
}

class AgentTrayTest : public testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr)
      GTEST_SKIP() << "no session bus: run under dbus-run-session (ctest does)";
    std::string error;
    ASSERT_TRUE(xvfb_.start(error)) << error;
    ASSERT_TRUE(run_.ready());
  }

  void startProgram() { ASSERT_GT(run_.start(ORVANTA_TARSEL_PROGRAM), 0); }
  std::string log() { return run_.log(); }

  orvanta::test::XvfbServer xvfb_;
  orvanta::test::AgentProgramRun run_;
};

TEST_F(AgentTrayTest, TheItemRegistersWithTheWatcherAndShowsItsMenu) {
  StandInWatcher watcher;
  ASSERT_TRUE(watcher.start());
  startProgram();
  ASSERT_TRUE(eventually([&] { return !watcher.items().empty(); }, 30s)) << log();
  const std::string service = watcher.items().front();
  std::optional<std::vector<MenuEntry>> menu;
  ASSERT_TRUE(eventually(
      [&] {
        menu = readMenu(service);
        return menu && menu->size() == 5;
      },
      30s));
  // Nothing streams yet: "File Transfer" is the one entry off.
  EXPECT_EQ(*menu, (std::vector<MenuEntry>{{"Configure", true},
                                           {"File Transfer", false},
                                           {"Check for Updates", true},
                                           {"Uninstall", true},
                                           {"Quit", true}}));
  EXPECT_EQ(log().find("No system tray"), std::string::npos);
}

// The status item in this process, so the model can be set: the menu as the tray reads it over the bus turns
// "File Transfer" on while a hidden, unattended session streams, and off again for an attended one.
TEST_F(AgentTrayTest, TheMenuReadOverTheBusFollowsTheModel) {
  StandInWatcher watcher;
  ASSERT_TRUE(watcher.start());
  ::setenv("DISPLAY", xvfb_.display().c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  int argc = 1;
  char name[] = "tarsel_tray_integration_tests";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  TarselViewModel viewModel(nullptr);
  PermissionsViewModel permissions(false, {[] { return true; }, [] { return true; }});
  TarselStatusItem item(viewModel, permissions, {});
  item.show();

  // Qt answers the bus on this thread: keep its events going while another thread waits for an answer.
  const auto pumpUntil = [](const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline)
        return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
  };
  ASSERT_TRUE(pumpUntil([&] { return !watcher.items().empty(); }));
  const std::string service = watcher.items().front();
  const auto fileTransferEnabled = [&](bool expected) {
    // Read again until the menu shows the expected state (the item publishes changes as they come).
    return pumpUntil([&] {
      auto reading = std::async(std::launch::async, [&] { return readMenu(service); });
      if (!pumpUntil([&] { return reading.wait_for(0s) == std::future_status::ready; }))
        return false;
      const auto menu = reading.get();
      return menu && menu->size() == 5 && (*menu)[1].label == "File Transfer" &&
             (*menu)[1].enabled == expected;
    });
  };
  EXPECT_TRUE(fileTransferEnabled(false));

  using State = TarselClientModel::TarselClientState;
  using Key = TarselClientModel::GroupKeyState;
  TarselClientModel model;
  model.state = State{State::Connected{}};
  model.groupKeyState = Key{Key::ValidatedGroupKey{{"Ann", 7}}};
  model.supportAppState = SupportAppStatus::streaming;
  model.hideUI = true;
  model.launchMode = TarselClientModel::LaunchMode::unattended;
  viewModel.applyForTesting(model, {});
  EXPECT_TRUE(fileTransferEnabled(true));
  model.launchMode = TarselClientModel::LaunchMode::attended;
  viewModel.applyForTesting(model, {});
  EXPECT_TRUE(fileTransferEnabled(false));
}

TEST_F(AgentTrayTest, WithoutAWatcherTheConfigureWindowOpens) {
  startProgram();
  EXPECT_TRUE(eventually(
      [&] {
        return log().find("No system tray to show the status item in; opening the configure window") !=
               std::string::npos;
      },
      30s));
}

// Each entry of the menu answers where the person looks: Configure opens its window, Check for Updates (no update
// feed here) and Uninstall open theirs above it, a left click on the icon opens the menu, and Quit ends the
// agent.
TEST_F(AgentTrayTest, EveryMenuEntryAnswersInAWindowAboveTheConfigureWindow) {
  StandInWatcher watcher;
  ASSERT_TRUE(watcher.start());
  const pid_t pid = run_.start(ORVANTA_TARSEL_PROGRAM);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(eventually([&] { return !watcher.items().empty(); }, 30s)) << log();
  const std::string service = watcher.items().front();
  std::optional<std::vector<MenuEntry>> menu;
  ASSERT_TRUE(eventually(
      [&] {
        menu = readMenu(service);
        return menu && menu->size() == 5;
      },
      30s));
  const auto entry = [&](const std::string& label) {
    for (const auto& each : *menu)
      if (each.label == label)
        return each;
    ADD_FAILURE() << "no entry " << label;
    return MenuEntry{};
  };

  const std::string configure = "Configure Orvanta Tarsel";
  ASSERT_TRUE(clickEntry(service, entry("Configure")));
  ASSERT_TRUE(eventually([&] { return stackedAt(pid, configure).has_value(); }, 30s)) << log();
  unsigned long configureId = 0;
  for (const auto& window : windowsOf(pid))
    if (window.title == configure)
      configureId = window.id;

  // The answers that open a window of their own: transient for the configure window and stacked above it.
  struct Answer {
    const char* entry;
    const char* window;
  };
  for (const Answer answer :
       {Answer{"Check for Updates", "Check for Updates"}, Answer{"Uninstall", "Orvanta Tarsel Uninstall"}}) {
    SCOPED_TRACE(answer.entry);
    ASSERT_TRUE(clickEntry(service, entry(answer.entry)));
    ASSERT_TRUE(eventually([&] { return stackedAt(pid, answer.window).has_value(); }, 30s)) << log();
    EXPECT_GT(*stackedAt(pid, answer.window), *stackedAt(pid, configure));
    for (const auto& window : windowsOf(pid))
      if (window.title == answer.window)
        EXPECT_EQ(window.transientFor, configureId);
  }
  EXPECT_TRUE(eventually(
      [&] { return log().find("Check for Updates: no update feed is configured") != std::string::npos; },
      30s))
      << log();

  // A left click on the icon: the menu opens (a new window of the agent, a popup without a title).
  const auto before = windowsOf(pid).size();
  ASSERT_TRUE(
      callItem(service, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate", "ii", 10, 10));
  EXPECT_TRUE(eventually([&] { return windowsOf(pid).size() > before; }, 30s)) << log();

  ASSERT_TRUE(clickEntry(service, entry("Quit")));
  EXPECT_EQ(run_.waitForExit(pid, 30s), 0) << log();
}

// The desktop's menu entry starts "OrvantaTarsel configure": with a copy running, that copy opens its configure
// window and the new one ends.
TEST_F(AgentTrayTest, TheMenuEntryOpensTheRunningCopysConfigureWindow) {
  StandInWatcher watcher;
  ASSERT_TRUE(watcher.start());
  const pid_t running = run_.start(ORVANTA_TARSEL_PROGRAM);
  ASSERT_GT(running, 0);
  ASSERT_TRUE(eventually([&] { return !watcher.items().empty(); }, 30s)) << log();
  EXPECT_FALSE(stackedAt(running, "Configure Orvanta Tarsel"));

  const pid_t second = run_.start(ORVANTA_TARSEL_PROGRAM, {"fileLogsLevel=Trace", "configure"});
  ASSERT_GT(second, 0);
  EXPECT_EQ(run_.waitForExit(second, 30s), 0) << log();
  EXPECT_TRUE(eventually([&] { return stackedAt(running, "Configure Orvanta Tarsel").has_value(); }, 30s))
      << log();
}

}  // namespace
}  // namespace tarsel
