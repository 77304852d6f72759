#include "recorder/service/ov_logging_service.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/manual_scheduler.h"
#include "platform/ocr/fake_text_recognizer.h"
#include "platform/x11/fake_display_list.h"
#include "recorder/accessibility/fake_desktop.h"
#include "recorder/records/ov_log_event_reducer.h"
#include "recorder/service/enhanced_logging.h"
#include "recorder/service/fake_system_events.h"

namespace kestrix {
namespace {

using orvanta::ManualScheduler;
using platform::FakeDisplayList;

struct ReceivedChunk {
  int64_t id = 0;
  std::vector<nlohmann::json> events;
  std::string json;
  bool isLast = false;
};

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::filesystem::path freshFolder() {
  static int counter = 0;
  auto folder = std::filesystem::temp_directory_path() /
                ("kestrix-service-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
  std::filesystem::remove_all(folder);
  return folder;
}

// One recorder process: the shared file, session store and recording claim, a manual clock that also runs the
// main and serial queues, and a fake desktop with one display of 1000 x 800.
class Recorder {
 public:
  // A recorder that keeps its folder at the end stands for a process that was killed.
  explicit Recorder(std::filesystem::path folder = freshFolder(), bool keepFolder = false)
      : folder_(std::move(folder)),
        keepFolder_(keepFolder),
        desktop_(
            platform::FakeAccessibilityBackend::fromFile(KESTRIX_SERVICE_TESTDATA "/notes_desktop.json")) {}
  ~Recorder() {
    if (!keepFolder_)
      std::filesystem::remove_all(folder_);
  }

  // One client's object, subscribed unless told otherwise.
  std::shared_ptr<EnhancedLogging> connect(bool subscribe = true) {
    OVLoggingServiceEnvironment environment;
    environment.scheduler = scheduler;
    environment.mainQueue = [scheduler = scheduler](std::function<void()> task) {
      scheduler->schedule(ManualScheduler::Duration::zero(), std::move(task));
    };
    environment.serialQueue = environment.mainQueue;
    if (holdSerialTasks)
      environment.serialQueue = [this](std::function<void()> task) {
        serialTasks.push_back(std::move(task));
      };
    environment.file = std::make_shared<RecordingFile>(filePath());
    environment.sessionIds = sessionIds;
    environment.systemEvents = systemEvents;
    environment.screenLayout = layout;
    environment.sharedDisplayFilter = std::make_shared<OVSharedDisplayFilter>(layout);
    environment.recordingClaim = claim;
    environment.timestamp = [this] { return ++clock_; };
    environment.budgetClock = [this] { return now; };
    environment.textRecognizer = textRecognizer;
    auto client = EnhancedLogging::make(OVLoggingService::make(std::move(environment)));
    if (subscribe)
      this->subscribe(*client);
    return client;
  }

  void subscribe(EnhancedLogging& client) {
    client.subscribeForNewChunk(
        [this](int64_t id, const std::vector<nlohmann::json>& events, const std::string& json, bool isLast) {
          chunks.push_back({id, events, json, isLast});
        });
  }

  bool start(EnhancedLogging& client, const std::string& session = "S1") {
    bool started = false;
    client.startLogging(session, {}, {}, [&](bool result) { started = result; });
    return started;
  }

  void run() { scheduler->runDue(); }
  // Time that passes without the recorder asking (an element read that takes a while).
  void passTime(int64_t milliseconds) { clock_ += milliseconds; }
  void advance(std::chrono::seconds seconds) { scheduler->advance(seconds); }

  std::filesystem::path filePath() const { return folder_ / "cache" / "slog.json"; }
  std::vector<int64_t> fileIds() const {
    std::vector<int64_t> ids;
    for (const auto& record : parseRecordingFile(readFile(filePath())).records)
      ids.push_back(record.id());
    return ids;
  }
  static std::vector<int64_t> ids(const ReceivedChunk& chunk) {
    std::vector<int64_t> result;
    for (const auto& event : chunk.events)
      result.push_back(event.at("id").get<int64_t>());
    return result;
  }

  FakeDesktop& desktop() { return desktop_; }

  std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
  std::shared_ptr<MemorySessionIdStore> sessionIds = std::make_shared<MemorySessionIdStore>();
  std::shared_ptr<FakeSystemEvents> systemEvents = std::make_shared<FakeSystemEvents>();
  std::shared_ptr<FakeDisplayList> displays = std::make_shared<FakeDisplayList>(
      std::vector<platform::DisplayInfo>{FakeDisplayList::display(1, {0, 0, 1000, 800}, true)});
  std::shared_ptr<const ScreenLayout> layout = std::make_shared<ScreenLayout>(displays);
  std::shared_ptr<std::atomic<bool>> claim = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<platform::FakeTextRecognizer> textRecognizer =
      std::make_shared<platform::FakeTextRecognizer>();
  // The steady clock of path budgets and of the pace of text recognition.
  std::chrono::steady_clock::time_point now{};
  std::vector<ReceivedChunk> chunks;
  // With `holdSerialTasks` set before connect(), the serial queue's tasks wait here for the test to run them.
  bool holdSerialTasks = false;
  std::vector<std::function<void()>> serialTasks;

 private:
  std::filesystem::path folder_;
  bool keepFolder_;
  FakeDesktop desktop_;
  int64_t clock_ = 1000;
};

void command(EnhancedLogging& client, const std::string& text) {
  client.logRemoteCommand("bash", "technician", text, "");
}

TEST(OVLoggingServiceTest, TheFirstRecordGoesAtOnceAndAnAcknowledgementRemovesOnlyWhatItsChunkHeld) {
  Recorder recorder;
  auto client = recorder.connect();
  ASSERT_TRUE(recorder.start(*client));
  command(*client, "uptime");
  recorder.run();
  ASSERT_EQ(recorder.chunks.size(), 1u);
  EXPECT_EQ(recorder.chunks[0].id, 1);
  EXPECT_EQ(Recorder::ids(recorder.chunks[0]), std::vector<int64_t>{1});
  EXPECT_FALSE(recorder.chunks[0].isLast);

  // Newer records arrive while the chunk waits; a tick sends nothing meanwhile.
  command(*client, "df");
  command(*client, "who");
  recorder.advance(std::chrono::seconds(20));
  EXPECT_EQ(recorder.chunks.size(), 1u);

  client->markChunkSynced(1, true);
  EXPECT_EQ(client->loggingService()->pendingRecords().size(), 2u);
  EXPECT_EQ(recorder.fileIds(), (std::vector<int64_t>{2, 3}));
  client->markChunkSynced(1, true);  // a second answer changes nothing
  EXPECT_EQ(client->loggingService()->pendingRecords().size(), 2u);

  recorder.advance(std::chrono::seconds(20));
  ASSERT_EQ(recorder.chunks.size(), 2u);
  EXPECT_EQ(recorder.chunks[1].id, 2);
  EXPECT_EQ(Recorder::ids(recorder.chunks[1]), (std::vector<int64_t>{2, 3}));
  client->markChunkSynced(2, true);
  EXPECT_FALSE(std::filesystem::exists(recorder.filePath()));
}

TEST(OVLoggingServiceTest, ChunksTakeTheOldestTwoHundredAndAFailedAcknowledgementKeepsEverything) {
  Recorder recorder;
  auto client = recorder.connect(false);
  ASSERT_TRUE(recorder.start(*client));
  // Nobody receives chunks yet: nothing is built and nothing waits for an answer.
  for (int i = 0; i < 250; ++i)
    command(*client, "step " + std::to_string(i));
  recorder.run();
  EXPECT_TRUE(recorder.chunks.empty());
  EXPECT_FALSE(client->loggingService()->isChunkSyncPending());

  recorder.subscribe(*client);
  recorder.advance(std::chrono::seconds(20));
  ASSERT_EQ(recorder.chunks.size(), 1u);
  auto first = Recorder::ids(recorder.chunks[0]);
  ASSERT_EQ(first.size(), 200u);
  EXPECT_EQ(first.front(), 1);
  EXPECT_EQ(first.back(), 200);

  client->markChunkSynced(1, false);
  recorder.advance(std::chrono::seconds(20));
  ASSERT_EQ(recorder.chunks.size(), 2u);
  EXPECT_EQ(Recorder::ids(recorder.chunks[1]), first);

  client->markChunkSynced(2, true);
  EXPECT_EQ(recorder.fileIds().size(), 50u);
  recorder.advance(std::chrono::seconds(20));
  ASSERT_EQ(recorder.chunks.size(), 3u);
  auto rest = Recorder::ids(recorder.chunks[2]);
  ASSERT_EQ(rest.size(), 50u);
  EXPECT_EQ(rest.front(), 201);
  EXPECT_EQ(rest.back(), 250);
}

TEST(OVLoggingServiceTest, AStopWhileAChunkWaitsRepliesAfterThatChunkAndTheLastOne) {
  Recorder recorder;
  auto client = recorder.connect();
  ASSERT_TRUE(recorder.start(*client));
  command(*client, "reboot");
  recorder.run();
  ASSERT_EQ(recorder.chunks.size(), 1u);

  std::vector<std::pair<int, bool>> replies;
  client->stopLogging([&](bool result) { replies.push_back({1, result}); });
  // The recording has ended: a second stop hears false at once, the first waits for the chunks.
  client->stopLogging([&](bool result) { replies.push_back({2, result}); });
  recorder.run();
  EXPECT_EQ(replies, (std::vector<std::pair<int, bool>>{{2, false}}));

  client->markChunkSynced(1, true);
  ASSERT_EQ(recorder.chunks.size(), 2u);
  EXPECT_TRUE(recorder.chunks[1].isLast);
  EXPECT_TRUE(recorder.chunks[1].events.empty());
  EXPECT_EQ(recorder.chunks[1].json, "");
  EXPECT_EQ(replies.size(), 1u);

  client->markChunkSynced(2, true);
  EXPECT_EQ(replies, (std::vector<std::pair<int, bool>>{{2, false}, {1, true}}));
  // Stopped: a stop now answers false at once, and the counter starts again.
  client->stopLogging([&](bool result) { replies.push_back({3, result}); });
  recorder.run();
  EXPECT_EQ(replies.back(), (std::pair<int, bool>{3, false}));
  EXPECT_EQ(client->loggingService()->eventId(), 0);
}

TEST(OVLoggingServiceTest, OneRecordingPerProcessAndASecondStartOfTheSameClientRepliesNo) {
  Recorder recorder;
  auto first = recorder.connect();
  auto second = recorder.connect();
  ASSERT_TRUE(recorder.start(*first));
  EXPECT_FALSE(recorder.start(*first, "S2"));
  EXPECT_FALSE(recorder.start(*second));
  first->stopLogging([](bool) {});
  recorder.run();
  EXPECT_TRUE(recorder.start(*second));
}

TEST(OVLoggingServiceTest, ARestartWithTheSameSessionHandsTheFileOverOnceAndAnotherSessionStartsEmpty) {
  auto folder = freshFolder();
  {
    Recorder before(folder, true);
    auto client = before.connect(false);
    ASSERT_TRUE(before.start(*client));
    command(*client, "one");
    command(*client, "two");
    before.run();
  }
  // A broken entry between the two is left out with a line; the rest is kept.
  {
    auto file = folder / "cache" / "slog.json";
    auto text = readFile(file);
    auto cut = text.find(",\n") + 2;
    text.insert(cut, "{\"eventType\": \"Mouse\", \"id\": 7},\n{\"broken\n,\n");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  }

  Recorder after(folder);
  after.sessionIds->store("S1");
  auto client = after.connect();
  ASSERT_TRUE(after.start(*client, "S1"));
  EXPECT_EQ(client->loggingService()->pendingRecords().size(), 2u);
  after.run();
  ASSERT_EQ(after.chunks.size(), 1u);
  EXPECT_EQ(Recorder::ids(after.chunks[0]), (std::vector<int64_t>{1, 2}));
  EXPECT_EQ(after.chunks[0].events[1].at("eventInfo").at("command"), "two");
  EXPECT_EQ(after.fileIds(), (std::vector<int64_t>{1, 2}));

  // Another session: the file goes before anything is recorded.
  client->stopLogging([](bool) {});
  after.run();
  auto other = after.connect();
  after.chunks.clear();
  ASSERT_TRUE(after.start(*other, "S2"));
  EXPECT_FALSE(std::filesystem::exists(after.filePath()));
  EXPECT_TRUE(other->loggingService()->pendingRecords().empty());
}

TEST(OVLoggingServiceTest, AClientThatLeavesEndsItsTimerAndObserversAndLeavesTheFile) {
  Recorder recorder;
  auto client = recorder.connect();
  ASSERT_TRUE(recorder.start(*client));
  EXPECT_EQ(recorder.systemEvents->subscribers(), 1u);
  command(*client, "ls");
  recorder.run();
  std::optional<bool> stopped;
  client->stopLogging([&](bool result) { stopped = result; });
  recorder.run();
  client->clientGone();
  EXPECT_EQ(stopped, false);
  EXPECT_EQ(recorder.systemEvents->subscribers(), 0u);
  recorder.advance(std::chrono::seconds(60));
  EXPECT_EQ(recorder.chunks.size(), 1u);
  EXPECT_EQ(recorder.fileIds(), std::vector<int64_t>{1});
  // The process may record again for the next client.
  auto next = recorder.connect();
  EXPECT_TRUE(recorder.start(*next));
}

TEST(OVLoggingServiceTest, PausedInputIsDroppedButRemoteCommandsAreKept) {
  Recorder recorder;
  auto client = recorder.connect();
  ASSERT_TRUE(recorder.start(*client));
  client->pause();
  client->processEvent(false, 1, 30, 669, 0, "");
  command(*client, "whoami");
  recorder.run();
  auto records = client->loggingService()->pendingRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(records[0].isRemoteCommand());
}

TEST(OVLoggingServiceTest, KeysTypedIntoAPasswordFieldAreNotKept) {
  Recorder recorder;
  auto client = recorder.connect(false);
  ASSERT_TRUE(recorder.start(*client));
  recorder.systemEvents->activate({200, "org.example.Notes", "Notes"});
  recorder.run();
  struct Case {
    const char* element;
    const char* typed;
    const char* kept;
  };
  for (const auto& item : {Case{"subject", "a", "a"}, Case{"secret", "x", ""}}) {
    recorder.desktop().backend().postNotification(item.element, "AXFocusedUIElementChanged");
    recorder.run();
    client->processEvent(false, 10, 0, 0, 0, item.typed);
    recorder.run();
    auto records = client->loggingService()->pendingRecords();
    const auto* key = std::get_if<OVUILogKeyboardEvent>(&records.back().value());
    ASSERT_NE(key, nullptr) << item.element;
    EXPECT_EQ(key->character, item.kept) << item.element;
    EXPECT_EQ(key->elementValue.empty(), std::string(item.element) == "secret");
  }
}

TEST(OVLoggingServiceTest, ExcludedApplicationsAndClicksOutsideTheSharedDisplayAreNotRecorded) {
  Recorder recorder;
  auto client = recorder.connect();
  bool started = false;
  client->startLogging("S1", {}, {"NOTES"}, [&](bool result) { started = result; });
  ASSERT_TRUE(started);
  recorder.systemEvents->activate({200, "org.example.Notes", "Notes"});
  client->processEvent(false, 1, 30, 669, 0, "");
  recorder.run();
  EXPECT_TRUE(client->loggingService()->pendingRecords().empty());

  Recorder shared;
  auto other = shared.connect();
  ASSERT_TRUE(shared.start(*other));
  shared.displays->setDisplays({FakeDisplayList::display(1, {0, 0, 1000, 800}, true),
                                FakeDisplayList::display(2, {1000, 0, 800, 600})});
  other->setSharedDisplay(2);
  other->processEvent(false, 1, 30, 669, 0, "");  // on display 1
  shared.run();
  EXPECT_TRUE(other->loggingService()->pendingRecords().empty());
  other->setSharedDisplay(0);
  // A click on the window where nothing lies under the pointer keeps the window's own path.
  other->processEvent(false, 1, 300, 549, 0, "");
  shared.run();
  auto records = other->loggingService()->pendingRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].mouse()->elementXpath,
            "Application:Notes{Draft, All Notes}{Subject, Password, Send} -> Window:Draft");
}

// A press and its release that arrive together are one click, however long reading the element under each
// takes: the records carry the time the input arrived.
TEST(OVLoggingServiceTest, APressAndReleaseReadSlowlyAreStillOneClick) {
  Recorder recorder;
  recorder.holdSerialTasks = true;
  auto client = recorder.connect(false);
  ASSERT_TRUE(recorder.start(*client));
  client->processEvent(false, 1, 30, 669, 1, "");
  client->processEvent(false, 2, 30, 669, 1, "");
  ASSERT_EQ(recorder.serialTasks.size(), 2u);
  recorder.serialTasks[0]();
  recorder.passTime(600);
  recorder.serialTasks[1]();
  recorder.run();
  const auto records = client->loggingService()->pendingRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_LE(records[1].timestamp() - records[0].timestamp(), 399);
  const auto reduced = OVLogEventReducer::reduce(records);
  ASSERT_EQ(reduced.size(), 1u);
  ASSERT_NE(reduced[0].mouse(), nullptr);
  EXPECT_EQ(reduced[0].mouse()->mouseEventType, "Click");
}

TEST(OVLoggingServiceTest, TextRecognisedAroundAClickFollowsThePathWhenRecognitionIsOn) {
  using namespace std::chrono_literals;
  Recorder recorder;
  recorder.textRecognizer->answer(
      std::vector<platform::RecognizedLine>{{"File", {10, 10, 30, 12}}, {"Edit", {50, 10, 30, 12}}});
  auto client = recorder.connect(false);
  ASSERT_TRUE(recorder.start(*client));
  auto& service = *client->loggingService();
  service.setFrameForOcr(platform::Image(1000, 800));
  auto click = [&] {
    client->processEvent(false, 1, 30, 669, 0, "");
    recorder.run();
    return service.pendingRecords().back().mouse()->elementXpath;
  };
  recorder.now += 1s;
  const std::string path = click();  // recognition is off unless asked for
  EXPECT_TRUE(recorder.textRecognizer->pictures().empty());

  service.setOcrEnabled(true);
  recorder.now += 1s;
  EXPECT_EQ(click(), path + "(File. Edit)");
  ASSERT_EQ(recorder.textRecognizer->pictures().size(), 1u);
  EXPECT_EQ(recorder.textRecognizer->pictures()[0].width, 300);
  recorder.now += 699ms;
  EXPECT_EQ(click(), path);  // too soon after the last recognition
  recorder.now += 1ms;
  recorder.textRecognizer->answer(std::vector<platform::RecognizedLine>{});
  EXPECT_EQ(click(), path);  // nothing recognised: recorded all the same
  recorder.now += 1s;
  recorder.textRecognizer->answer(orvanta::Error{"broken"});
  EXPECT_EQ(click(), path);
  EXPECT_EQ(service.pendingRecords().size(), 5u);
}

// Activating an application with two main windows, clicking a button in one of them, locking the screen and a
// remote command while paused give one chunk, compared with the stored one.
TEST(OVLoggingServiceTest, AScriptedScenarioGivesTheStoredChunk) {
  Recorder recorder;
  auto client = recorder.connect();
  ASSERT_TRUE(recorder.start(*client));
  recorder.systemEvents->activate({200, "org.example.Notes", "Notes"});
  recorder.run();
  ASSERT_EQ(recorder.chunks.size(), 1u);  // the first record went at once
  client->markChunkSynced(1, true);

  client->processEvent(false, 1, 30, 669, 1, "");
  client->processEvent(false, 2, 30, 669, 1, "");
  recorder.run();
  recorder.systemEvents->post({SystemEvent::Kind::screenLocked, {}});
  recorder.run();
  client->pause();
  client->logRemoteCommand("bash", "technician", "uptime", "load average");
  recorder.run();
  recorder.advance(std::chrono::seconds(20));
  EXPECT_EQ(recorder.chunks.size(), 1u);  // paused: the timer sends nothing
  client->resume();
  recorder.advance(std::chrono::seconds(20));
  ASSERT_EQ(recorder.chunks.size(), 2u);

  // One chunk's JSON text per line.
  auto expected = readFile(KESTRIX_SERVICE_TESTDATA "/scenario_chunks.txt");
  EXPECT_EQ(recorder.chunks[0].json + "\n" + recorder.chunks[1].json + "\n", expected);
}

}  // namespace
}  // namespace kestrix
