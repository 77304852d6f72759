#include "base/bounded_json.h"

#include <string>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(BoundedJSONTest, CountsOnlyBracketsOutsideStrings) {
  struct Case {
    std::string text;
    std::size_t limit;
    bool within;
  };
  const Case cases[] = {
      {"1", 0, true},
      {"[]", 0, false},
      {"[[1]]", 2, true},
      {"[[1]]", 1, false},
      {R"({"a":[{"b":{}}]})", 4, true},
      {R"({"a":[{"b":{}}]})", 3, false},
      {R"([1],[2],[3])", 1, true},  // siblings do not add up
      {R"("[[[[{{{{")", 0, true},
      {R"(["\"[[[", "\\", "]"])", 1, true},  // escaped quote and escaped backslash inside strings
      {R"(["\\"], [[1]])", 2, true},  // the string ends after the escaped backslash
      {R"(["\\", [[1]]])", 2, false},
      {"]]]][", 1, true},  // not JSON; never counted below zero
  };
  for (const auto& c : cases)
    EXPECT_EQ(jsonNestingWithin(c.text, c.limit), c.within) << c.text << " limit " << c.limit;
}

TEST(BoundedJSONTest, ParsesOnlyWholeValuesWithinTheLimit) {
  EXPECT_EQ(parseBoundedJSON(R"({"a":[1,2]})"), nlohmann::json::parse(R"({"a":[1,2]})"));
  EXPECT_EQ(parseBoundedJSON<nlohmann::ordered_json>("[true]"), nlohmann::ordered_json::array({true}));
  EXPECT_TRUE(parseBoundedJSON("{\"a\":").is_discarded());
  EXPECT_TRUE(parseBoundedJSON("[1] [2]").is_discarded());

  const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_FALSE(parseBoundedJSON(nested(kMaxJSONNesting)).is_discarded());
  EXPECT_TRUE(parseBoundedJSON(nested(kMaxJSONNesting + 1)).is_discarded());
  // Deep enough to end the process if it were ever parsed and written out.
  EXPECT_TRUE(parseBoundedJSON(nested(1'000'000)).is_discarded());
}

}  // namespace
}  // namespace orvanta
