#include "client/filetransfer/events/file_transfer_model.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using Kind = FileItemStatus::Kind;

FileItem file(std::string name, FileItem::FileType type, FileItemStatus status, double date = 100) {
  FileItem item;
  item.id = newFileItemId();
  item.name = std::move(name);
  item.type = type;
  item.status = status;
  item.date = date;
  return item;
}

std::vector<std::string> names(const std::vector<FileItem>& files) {
  std::vector<std::string> result;
  for (const auto& item : files)
    result.push_back(item.name);
  return result;
}

constexpr auto up = FileItem::FileType::upload;
constexpr auto down = FileItem::FileType::download;

TEST(FileTransferModelTest, PendingUploadsKeepEveryUnfinishedUploadInOrder) {
  std::vector<FileItem> files = {
      file("progress", up, FileItemStatus::ofProgress(0.3)),
      file("done", up, FileItemStatus::of(Kind::done)),
      file("download", down, FileItemStatus::of(Kind::ready)),
      file("error", up, FileItemStatus::ofError(FileItemError::of(FileItemError::Kind::uploadFailed))),
      file("ready", up, FileItemStatus::of(Kind::ready)),
      file("request", up, FileItemStatus::of(Kind::requestDownload)),
      file("canceled", up, FileItemStatus::of(Kind::canceled)),
      file("download done", down, FileItemStatus::of(Kind::done)),
  };
  EXPECT_EQ(names(FileTransferModel::pendingUploads(files)),
            (std::vector<std::string>{"progress", "error", "ready", "request", "canceled"}));
}

TEST(FileTransferModelTest, PendingDownloadRequestsAreDownloadsWaitingForConsent) {
  std::vector<FileItem> files = {
      file("a", down, FileItemStatus::of(Kind::requestDownload)),
      file("b", up, FileItemStatus::of(Kind::requestDownload)),
      file("c", down, FileItemStatus::of(Kind::ready)),
      file("d", down, FileItemStatus::of(Kind::requestDownload)),
  };
  EXPECT_EQ(names(FileTransferModel::pendingDownloadRequests(files)), (std::vector<std::string>{"a", "d"}));
}

TEST(FileTransferModelTest, RemovingMatchesTakesTheFirstMatchPerGivenFile) {
  auto twin1 = file("twin", down, FileItemStatus::of(Kind::ready), 100.1);
  auto twin2 = file("twin", down, FileItemStatus::of(Kind::done), 100.9);  // same second: same key
  auto other = file("other", down, FileItemStatus::of(Kind::ready));
  std::vector<FileItem> list = {other, twin1, twin2};
  auto given = file("twin", up, FileItemStatus::of(Kind::canceled), 100.5);  // neither id nor status counts

  auto once = FileTransferModel::removingMatches(list, {given});
  ASSERT_EQ(once.size(), 2u);
  EXPECT_TRUE(once[1].sameRecord(twin2));
  EXPECT_EQ(FileTransferModel::removingMatches(list, {given, given}).size(), 1u);
  EXPECT_EQ(
      FileTransferModel::removingMatches(list, {file("none", down, FileItemStatus::of(Kind::ready))}).size(),
      3u);
}

TEST(FileTransferModelTest, ModelsDifferWhenAnEntryChangesState) {
  auto item = file("a", down, FileItemStatus::ofProgress(0.1));
  FileTransferModel before{{item}};
  item.status = FileItemStatus::ofProgress(0.2);
  FileTransferModel after{{item}};
  EXPECT_NE(before, after);
  EXPECT_EQ(before, FileTransferModel{before.files});
  EXPECT_EQ(after.stateDescription(), "File transfer list count: 1");
}

}  // namespace
}  // namespace orvanta
