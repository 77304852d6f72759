#include "client/filetransfer/events/file_transfer_item.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using Json = nlohmann::json;

Json entry() {
  return Json::parse(R"({"ts": 1700000000123, "extra": 1, "value": {"mimetype": "application/pdf",
      "name": "report.pdf", "size": 42, "upload_time": 1700000000, "uploader": {"id": "t1", "name": "Ann",
      "type": "agent"}}})");
}

TEST(FileTransferItemTest, DecodesEveryFieldAndIgnoresExtraKeys) {
  auto result = decodeFileTransferItems(Json::array({entry()}));
  ASSERT_FALSE(result.error) << *result.error;
  ASSERT_EQ(result.items.size(), 1u);
  const auto& item = result.items[0];
  EXPECT_EQ(item.timestamp, 1700000000123);
  EXPECT_EQ(item.value.mimetype, "application/pdf");
  EXPECT_EQ(item.value.name, "report.pdf");
  EXPECT_EQ(item.value.size, 42);
  EXPECT_EQ(item.value.uploadTime, 1700000000);
  EXPECT_EQ(item.value.uploader, (FileTransferItem::Value::Uploader{"t1", "Ann", "agent"}));
  // Encoding writes the same keys back.
  EXPECT_EQ(decodeFileTransferItems(Json::array({item.toJSON()})).items, result.items);
}

TEST(FileTransferItemTest, OneFaultyEntryFailsTheWholeList) {
  struct Case {
    const char* name;
    const char* pointer;
    Json replacement;  // null here means: remove the member
    bool remove;
  } cases[] = {
      {"missing ts", "/ts", nullptr, true},
      {"ts as text", "/ts", "5", false},
      {"ts as fraction", "/ts", 5.5, false},
      {"ts beyond 64 bits", "/ts", 18446744073709551615ULL, false},
      {"missing value", "/value", nullptr, true},
      {"value as list", "/value", Json::array(), false},
      {"missing upload_time", "/value/upload_time", nullptr, true},
      {"size as text", "/value/size", "42", false},
      {"name as number", "/value/name", 7, false},
      {"mimetype null", "/value/mimetype", nullptr, false},
      {"missing uploader", "/value/uploader", nullptr, true},
      {"uploader type missing", "/value/uploader/type", nullptr, true},
      {"uploader id as number", "/value/uploader/id", 3, false},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    Json bad = entry();
    Json::json_pointer pointer(item.pointer);
    if (item.remove)
      bad[pointer.parent_pointer()].erase(pointer.back());
    else
      bad[pointer] = item.replacement;
    auto result = decodeFileTransferItems(Json::array({entry(), bad}));
    EXPECT_TRUE(result.items.empty());
    ASSERT_TRUE(result.error);
    EXPECT_NE(result.error->find("[1]"), std::string::npos) << *result.error;
  }
}

TEST(FileTransferItemTest, AcceptsNegativeAndLargeIntegersAndEmptyLists) {
  Json item = entry();
  item["ts"] = -1;
  item["value"]["size"] = 9223372036854775807LL;
  auto result = decodeFileTransferItems(Json::array({item}));
  ASSERT_FALSE(result.error);
  EXPECT_EQ(result.items[0].timestamp, -1);
  EXPECT_EQ(result.items[0].value.size, 9223372036854775807LL);
  EXPECT_FALSE(decodeFileTransferItems(Json::array()).error);
}

TEST(FileTransferItemTest, RejectsTextThatIsNotAList) {
  for (const char* text : {"", "{", "{}", "null", "[1]", "[[]]"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(decodeFileTransferItems(std::string_view(text)).error);
  }
}

}  // namespace
}  // namespace orvanta
