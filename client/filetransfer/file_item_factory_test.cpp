#include "client/filetransfer/file_item_factory.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using Kind = FileItemStatus::Kind;
using Type = FileItem::Uploader::Type;

FileTransferItem serverItem(std::string uploaderType, std::int64_t ts = 1700000000123) {
  return {ts, {"text/plain", "report.pdf", 42, 1, {"u1", "Ann", std::move(uploaderType)}}};
}

TEST(FileItemFactoryTest, FromTransferItem) {
  const std::filesystem::path local = "/tmp/x/report 1.pdf";
  struct Case {
    const char* name;
    std::string uploaderType;
    std::optional<std::string> localName;
    std::optional<std::filesystem::path> localFile;
    FileItem::FileType type;
    Kind status;
    Type uploader;
    std::string uploaderName;
    std::string shownName;
  } cases[] = {
      {"technician's offer",
       "agent",
       {},
       {},
       FileItem::FileType::download,
       Kind::ready,
       Type::agent,
       "Ann",
       "report.pdf"},
      {"technician's file already here", "agent", "report 1.pdf", local, FileItem::FileType::download,
       Kind::done, Type::agent, "Ann", "report 1.pdf"},
      {"Host in other case is the technician",
       "Host",
       {},
       {},
       FileItem::FileType::download,
       Kind::ready,
       Type::agent,
       "Ann",
       "report.pdf"},
      {"unknown type is the technician",
       "",
       {},
       {},
       FileItem::FileType::download,
       Kind::ready,
       Type::agent,
       "Ann",
       "report.pdf"},
      {"user's own upload",
       "host",
       {},
       {},
       FileItem::FileType::upload,
       Kind::done,
       Type::user,
       "Me",
       "report.pdf"},
      {"user's upload keeps its local file", "host", "report.pdf", local, FileItem::FileType::upload,
       Kind::done, Type::user, "Me", "report.pdf"},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    auto file = FileItemFactory::fromTransferItem(serverItem(item.uploaderType), item.localName,
                                                  item.localFile, "Me");
    EXPECT_EQ(file.type, item.type);
    EXPECT_EQ(file.status.kind, item.status);
    EXPECT_EQ(file.uploader.type, item.uploader);
    EXPECT_EQ(file.uploader.name, item.uploaderName);
    EXPECT_EQ(file.uploader.id, "u1");
    EXPECT_EQ(file.name, item.shownName);
    EXPECT_EQ(file.serverName, "report.pdf");
    EXPECT_EQ(file.localFilePath, item.localFile);
    EXPECT_EQ(file.size, 42);
    EXPECT_DOUBLE_EQ(file.date, 1700000000.123);
  }
}

TEST(FileItemFactoryTest, SameEntryTwiceIsTwoRecordsWithOneMatchKey) {
  auto a = FileItemFactory::fromTransferItem(serverItem("agent"), {}, {}, "Me");
  auto b = FileItemFactory::fromTransferItem(serverItem("agent"), {}, {}, "Me");
  EXPECT_NE(a, b);
  EXPECT_EQ(a.matchKey(), "report.pdf2023-11-14 22:13:20 +0000");
  EXPECT_EQ(a.matchKey(), b.matchKey());
  // Within one second, different milliseconds share the key.
  auto c = FileItemFactory::fromTransferItem(serverItem("agent", 1700000000999), {}, {}, "Me");
  EXPECT_EQ(a.matchKey(), c.matchKey());
}

TEST(FileItemFactoryTest, FromLocalFile) {
  auto dir = std::filesystem::temp_directory_path() / ("orvanta-fif-" + newFileItemId());
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "notes.txt") << "12345";

  auto file = FileItemFactory::fromLocalFile(dir / "notes.txt", 50.5, "Me");
  EXPECT_EQ(file.name, "notes.txt");
  EXPECT_EQ(file.size, 5);
  EXPECT_EQ(file.type, FileItem::FileType::upload);
  EXPECT_EQ(file.status.kind, Kind::ready);
  EXPECT_EQ(file.serverName, std::nullopt);
  EXPECT_EQ(file.localFilePath, dir / "notes.txt");
  EXPECT_EQ(file.uploader.type, Type::user);
  EXPECT_EQ(file.uploader.name, "Me");
  EXPECT_EQ(file.uploader.id.size(), 36u);
  EXPECT_DOUBLE_EQ(file.date, 50.5);

  auto missing = FileItemFactory::fromLocalFile(dir / "gone.txt", 1, "Me");
  EXPECT_EQ(missing.size, std::nullopt);
  EXPECT_EQ(missing.status.kind, Kind::ready);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orvanta
