#include "client/filetransfer/file_transfer_session_store.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "base/base64.h"
#include "client/framework/storage/the_storage_service.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

namespace fs = std::filesystem;

FileItem named(std::string name, double date) {
  FileItem file;
  file.id = newFileItemId();
  file.name = std::move(name);
  file.date = date;
  return file;
}

class FileTransferSessionStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "orvanta-ftstore-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    open();
  }
  void TearDown() override {
    storage_.reset();
    fs::remove_all(dir_);
  }

  void open() {
    storage_.reset();
    storage_ = std::make_shared<TheStorageService>("appStorage.json", "sessionStorage.json",
                                                   TheStorageService::Options{dir_, {}});
  }

  // The session file as written, after the store finished its writes.
  std::string sessionFile() {
    storage_.reset();
    std::ifstream file(dir_ / "sessionStorage.json");
    std::stringstream text;
    text << file.rdbuf();
    open();
    return text.str();
  }

  fs::path dir_;
  std::shared_ptr<TheStorageService> storage_;
};

TEST_F(FileTransferSessionStoreTest, AlwaysAllowBelongsToItsSession) {
  FileTransferSessionStore store(storage_);
  EXPECT_EQ(store.alwaysAllowDownloads("s1"), std::nullopt);
  store.setAlwaysAllowDownloads("s1", true);
  EXPECT_EQ(store.alwaysAllowDownloads("s1"), true);
  EXPECT_EQ(store.alwaysAllowDownloads("s2"), std::nullopt);
  EXPECT_NE(sessionFile().find("\"always_allow_download_files\":\"dHJ1ZQ==\""), std::string::npos);

  FileTransferSessionStore reopened(storage_);
  EXPECT_EQ(reopened.alwaysAllowDownloads("s1"), true);
  reopened.setAlwaysAllowDownloads("s1", false);
  EXPECT_EQ(reopened.alwaysAllowDownloads("s1"), false);
}

TEST_F(FileTransferSessionStoreTest, CancelledDownloadsGrowByNewKeysInOrder) {
  FileTransferSessionStore store(storage_);
  auto report = named("report.pdf", 1700000000.123);
  auto twin = named("report.pdf", 1700000000.9);  // same key as report
  auto notes = named("notes", 5);

  EXPECT_TRUE(store.cancelledFileDownloads(std::string("s1")).empty());
  store.addCancelledFileDownloads(std::string("s1"), {report});
  store.addCancelledFileDownloads(std::string("s1"), {twin, notes, notes});
  const std::vector<std::string> expected = {"report.pdf2023-11-14 22:13:20 +0000",
                                             "notes1970-01-01 00:00:05 +0000",
                                             "notes1970-01-01 00:00:05 +0000"};
  EXPECT_EQ(store.cancelledFileDownloads(std::string("s1")), expected);
  EXPECT_TRUE(store.cancelledFileDownloads(std::string("s2")).empty());

  const std::string encoded = base64Encode(nlohmann::json(expected).dump());
  EXPECT_NE(sessionFile().find("\"cancelled_file_downloads\":\"" + encoded + "\""), std::string::npos);
  EXPECT_EQ(FileTransferSessionStore(storage_).cancelledFileDownloads(std::string("s1")), expected);
}

TEST_F(FileTransferSessionStoreTest, UndecodableValuesCountAsAbsent) {
  storage_->setSessionValueJSONText("s1", "cancelled_file_downloads", "[1, 2]");
  storage_->setSessionValueJSONText("s1", "always_allow_download_files", "1");
  FileTransferSessionStore store(storage_);
  EXPECT_TRUE(store.cancelledFileDownloads(std::string("s1")).empty());
  EXPECT_EQ(store.alwaysAllowDownloads("s1"), std::nullopt);
  store.addCancelledFileDownloads(std::string("s1"), {named("a", 0)});
  EXPECT_EQ(store.cancelledFileDownloads(std::string("s1")),
            (std::vector<std::string>{"a1970-01-01 00:00:00 +0000"}));
}

TEST_F(FileTransferSessionStoreTest, NoSessionReadsNothingAndStoresNothing) {
  test::LogCapture log;
  FileTransferSessionStore store(storage_);
  EXPECT_TRUE(store.cancelledFileDownloads(std::nullopt).empty());
  store.addCancelledFileDownloads(std::nullopt, {named("a", 0)});
  EXPECT_TRUE(log.waitFor("FileTransfer Controller", "Unable to get current session ID."));
  EXPECT_EQ(sessionFile().find("cancelled_file_downloads"), std::string::npos);
}

}  // namespace
}  // namespace orvanta
