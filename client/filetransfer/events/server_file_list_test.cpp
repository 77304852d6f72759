#include "client/filetransfer/events/server_file_list.h"

#include <gtest/gtest.h>

#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using Json = nlohmann::json;

Json entry(Json ts, std::string name) {
  return Json{{"ts", ts},
              {"value",
               {{"mimetype", "text/plain"},
                {"name", name},
                {"size", 1},
                {"upload_time", 2},
                {"uploader", {{"id", "t"}, {"name", "Ann"}, {"type", "agent"}}}}}};
}

std::vector<std::string> names(const std::vector<Json>& entries) {
  std::vector<std::string> result;
  for (const auto& item : entries)
    result.push_back(item["value"]["name"].get<std::string>());
  return result;
}

TEST(ServerFileListTest, OrdersNewestFirstAndDropsTheKeys) {
  struct Case {
    const char* name;
    Json map;
    std::vector<std::string> order;
  } cases[] = {
      {"5 9 7",
       Json{{"a", entry(5, "five")}, {"b", entry(9, "nine")}, {"c", entry(7, "seven")}},
       {"nine", "seven", "five"}},
      {"negative and huge",
       Json{{"a", entry(-1, "neg")}, {"b", entry(9223372036854775807LL, "max")}},
       {"max", "neg"}},
      {"no ts goes last", Json{{"a", entry("9", "text")}, {"b", entry(1, "one")}}, {"one", "text"}},
      {"empty", Json::object(), {}},
      {"not a map", Json::array({entry(1, "x")}), {}},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    EXPECT_EQ(names(ServerFileList::ordered(item.map)), item.order);
  }
}

TEST(ServerFileListTest, DecodingIsAllOrNothingAndLogsTheFault) {
  auto good = ServerFileList::decode({entry(9, "nine"), entry(7, "seven")});
  ASSERT_TRUE(good);
  ASSERT_EQ(good->size(), 2u);
  EXPECT_EQ((*good)[0].value.name, "nine");

  test::LogCapture log;
  Json bad = entry(5, "five");
  bad["value"].erase("upload_time");
  EXPECT_EQ(ServerFileList::decode({entry(9, "nine"), bad}), std::nullopt);
  EXPECT_TRUE(log.waitForContaining("File Channel", "Error decoding server message: [1].value.upload_time"));
  EXPECT_TRUE(ServerFileList::decode({}));
}

}  // namespace
}  // namespace orvanta
