#include "client/filetransfer/upload_screening.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using Reason = BlockFileReason::Kind;

FileItem picked(std::string name, std::optional<std::int64_t> size = 10) {
  FileItem file;
  file.id = newFileItemId();
  file.name = name;
  file.size = size;
  file.type = FileItem::FileType::upload;
  file.localFilePath = "/home/u/" + name;
  return file;
}

std::vector<std::string> names(const std::vector<FileItem>& files) {
  std::vector<std::string> result;
  for (const auto& file : files)
    result.push_back(file.name);
  return result;
}

std::vector<std::pair<std::string, BlockFileReason>> blockedOf(const ScanFilesResult& result) {
  std::vector<std::pair<std::string, BlockFileReason>> blocked;
  for (const auto& item : result.blocked)
    blocked.emplace_back(item.fileItem.name, item.reason);
  return blocked;
}

TEST(UploadScreeningTest, BlockedExtensionSet) {
  struct Case {
    const char* text;
    std::vector<std::string> set;
  } cases[] = {
      {"EXE, .bat;cmd", {"exe", "bat", "cmd"}}, {"", {}}, {" ,;\n\t", {}}, {"exe,EXE, exe ", {"exe"}},
      {"..sh\tzip\npy", {"sh", "zip", "py"}},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.text);
    EXPECT_EQ(blockedExtensions(item.text), item.set);
  }
}

TEST(UploadScreeningTest, ExtensionsAreBlockedWhateverTheirCaseAndDot) {
  auto result = scanFiles({picked("setup.EXE"), picked("x.cmd"), picked("run.bat"), picked("README"),
                           picked("archive.tar.gz"), picked("bat"), picked("notes.")},
                          "EXE, .bat;cmd");
  EXPECT_EQ(names(result.allowed), (std::vector<std::string>{"README", "archive.tar.gz", "bat", "notes."}));
  EXPECT_EQ(blockedOf(result), (std::vector<std::pair<std::string, BlockFileReason>>{
                                   {"setup.EXE", {Reason::extensionNotAllowed, 0}},
                                   {"x.cmd", {Reason::extensionNotAllowed, 0}},
                                   {"run.bat", {Reason::extensionNotAllowed, 0}}}));
}

TEST(UploadScreeningTest, NoBlockedListBlocksNoExtension) {
  auto result = scanFiles({picked("setup.exe")}, "");
  EXPECT_EQ(names(result.allowed), (std::vector<std::string>{"setup.exe"}));
  EXPECT_TRUE(result.blocked.empty());
  FileItem noPath = picked("setup.exe");
  noPath.localFilePath.reset();
  EXPECT_EQ(scanFiles({noPath}, "exe").allowed.size(), 1u);
}

TEST(UploadScreeningTest, LimitsAreInclusiveAndEachFileHasOneReason) {
  const std::string name100(96, 'n');
  const std::string combining = "e\xCC\x81";  // one character, three bytes
  std::string accented100;
  for (int i = 0; i < 100; ++i)
    accented100 += combining;
  auto result = scanFiles(
      {
          picked("exact.bin", 2'000'000'000),
          picked("over.bin", 2'000'000'001),
          picked(name100 + ".txt"),                   // 100 characters
          picked(name100 + "x.txt"),                  // 101
          picked(accented100),                        // 100 characters, 300 bytes
          picked(accented100 + "e"),                  // 101 characters
          picked("big.exe", 3'000'000'000),           // extension wins
          picked(name100 + "xx.bin", 2'000'000'001),  // size wins over name length
          picked("unknown.bin", std::nullopt),
      },
      "exe");
  EXPECT_EQ(names(result.allowed),
            (std::vector<std::string>{"exact.bin", name100 + ".txt", accented100, "unknown.bin"}));
  EXPECT_EQ(blockedOf(result), (std::vector<std::pair<std::string, BlockFileReason>>{
                                   {"big.exe", {Reason::extensionNotAllowed, 0}},
                                   {"over.bin", {Reason::sizeTooLarge, 2'000'000'000}},
                                   {name100 + "x.txt", {Reason::fileNameLengthExceeded, 100}},
                                   {accented100 + "e", {Reason::fileNameLengthExceeded, 100}},
                                   {name100 + "xx.bin", {Reason::sizeTooLarge, 2'000'000'000}}}));
  for (const auto& blocked : result.blocked)
    EXPECT_EQ(blocked.id.size(), 36u);
}

TEST(UploadScreeningTest, EmptyListGivesEmptyResult) {
  auto result = scanFiles({}, "exe");
  EXPECT_TRUE(result.allowed.empty());
  EXPECT_TRUE(result.blocked.empty());
}

}  // namespace
}  // namespace orvanta
