#include "client/filetransfer/download_consent.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using Step = DownloadConsent::Step;
using Kind = FileItemStatus::Kind;

FileItem offered(std::string name, Kind status = Kind::requestDownload) {
  FileItem file;
  file.id = newFileItemId();
  file.name = std::move(name);
  file.type = FileItem::FileType::download;
  file.status = FileItemStatus::of(status);
  return file;
}

std::vector<std::string> downloadConsentNames(const std::vector<FileItem>& files) {
  std::vector<std::string> result;
  for (const auto& file : files)
    result.push_back(file.name);
  return result;
}

TEST(DownloadConsentTest, FirstStep) {
  struct Case {
    const char* name;
    bool session;
    bool unattended;
    std::optional<bool> stored;
    Step step;
  } cases[] = {
      {"no session asks nothing, even unattended", false, true, true, Step::noSession},
      {"unattended approves", true, true, std::nullopt, Step::approve},
      {"always allowed approves", true, false, true, Step::approve},
      {"stored false asks", true, false, false, Step::ask},
      {"nothing stored asks", true, false, std::nullopt, Step::ask},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    EXPECT_EQ(DownloadConsent::firstStep(item.session, item.unattended, item.stored), item.step);
  }
  EXPECT_EQ(DownloadConsent::question("Ann", "wants to send you files"), "Ann wants to send you files");
}

TEST(DownloadConsentTest, Answers) {
  auto a = offered("a");
  auto b = offered("b");
  auto waiting = offered("waiting");
  auto ready = offered("ready", Kind::ready);
  FileItem upload = offered("upload");
  upload.type = FileItem::FileType::upload;
  const std::vector<FileItem> requested = {a, b};
  const std::vector<FileItem> current = {waiting, a, ready, upload, b};

  auto always = DownloadConsent::answer(true, true, requested, current);
  EXPECT_EQ(always.storeAlwaysAllow, true);
  EXPECT_TRUE(always.withdrawOtherRequests);
  EXPECT_EQ(downloadConsentNames(always.approve), (std::vector<std::string>{"a", "b", "waiting"}));
  EXPECT_TRUE(always.deny.empty());
  EXPECT_FALSE(always.reportRejected);
  EXPECT_FALSE(always.addToCancelled);

  auto once = DownloadConsent::answer(true, false, requested, current);
  EXPECT_EQ(once.storeAlwaysAllow, false);
  EXPECT_FALSE(once.withdrawOtherRequests);
  EXPECT_EQ(downloadConsentNames(once.approve), (std::vector<std::string>{"a", "b"}));

  auto refused = DownloadConsent::answer(false, true, requested, current);
  EXPECT_EQ(refused.storeAlwaysAllow, std::nullopt);
  EXPECT_FALSE(refused.withdrawOtherRequests);
  EXPECT_TRUE(refused.approve.empty());
  EXPECT_EQ(downloadConsentNames(refused.deny), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(refused.reportRejected);
  EXPECT_TRUE(refused.addToCancelled);
}

}  // namespace
}  // namespace orvanta
