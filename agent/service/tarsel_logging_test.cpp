#include "agent/service/tarsel_logging.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "agent/service/storage_key.h"
#include "agent/service/the_storage_service.h"
#include "base/manual_scheduler.h"
#include "client/logging/applogger/fake_system_log.h"
#include "tests/support/eventually.h"

namespace tarsel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(TarselLoggingTest, OneEntryReachesTheSystemLogTheFileAndTheUploadQueue) {
  char pattern[] = "/tmp/tarsel-logging-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path folder = pattern;
  TheStorageService::Options storageOptions;
  storageOptions.folder = folder;
  storageOptions.log = [](orvanta::LoggerVerbosity, std::string) {};
  auto storage = std::make_shared<TheStorageService>(std::move(storageOptions));
  storage->set("true", StorageKey::enableLog);
  storage->set("true", StorageKey::uploadLog);

  auto scheduler = std::make_shared<orvanta::ManualScheduler>();
  auto systemLog = std::make_shared<orvanta::FakeSystemLog>();
  std::vector<nlohmann::json> uploads;
  {
    orvanta::ApplicationLogger logger(60, scheduler);
    Logging::Options options;
    options.bundleIdentifier = "com.orvanta.support.tarsel";
    options.systemLog = systemLog;
    options.file.storage = storage;
    options.file.loginName = "alice";
    options.upload.storage = storage;
    options.upload.scheduler = scheduler;
    options.upload.upload = [&uploads](nlohmann::json lines, TarselUploadLoggingDelegate::UploadDone done) {
      uploads.push_back(std::move(lines));
      done(false);
      return true;
    };
    Logging logging(logger, std::move(options));
    EXPECT_EQ(logger.flushIntervalSeconds(), 5);

    logger.info("Test", "hello agent");
    logger.debug("Test", "debug only");
    // The console hears it at once; the file and the upload at the flush.
    EXPECT_TRUE(orvanta::test::eventually([&] { return systemLog->records().size() == 2; }));
    EXPECT_EQ(systemLog->handles().at(0).first, "com.orvanta.support.tarsel");
    // The logger's flush and the upload timer fall due at the same moment, and the flushed batch reaches the
    // upload queue from the logger's own thread: the line leaves either now or at the next upload.
    scheduler->advance(5s);
    EXPECT_TRUE(orvanta::test::eventually(
        [&] { return logging.tarselUploadOutputDelegate()->queuedCount() == 1 || uploads.size() == 1; }));
    // The batch reaches the outputs one after the other: the file's turn may come after the upload's.
    logger.waitForDeliveries();
    logging.tarselFileOutputDelegate()->waitUntilWritten();
    auto file = logging.tarselFileOutputDelegate()->logFileURL();
    ASSERT_TRUE(file);
    std::ifstream in(*file);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("hello agent"), std::string::npos);
    EXPECT_EQ(text.find("debug only"), std::string::npos);
    scheduler->advance(5s);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0][0]["message"].get<std::string>().find("[Test][I] hello agent") != std::string::npos,
              true);
    logger.shutdown();
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace tarsel
