#include "platform/ipc/bus_value.h"

#include <gtest/gtest.h>

namespace platform::ipc {
namespace {

TEST(BusValueTest, SignaturesOfBasicAndContainerValues) {
  struct Case {
    BusValue value;
    std::string signature;
  };
  const std::vector<Case> cases = {
      {BusValue::boolean(true), "b"},
      {BusValue::int64(-1), "x"},
      {BusValue::string("text"), "s"},
      {BusValue::variant(BusValue::uint32(7)), "v"},
      {BusValue::array("s", {}), "as"},
      {BusValue::structure({BusValue::int32(1), BusValue::string("x")}), "(is)"},
      {BusValue::stringVariantDictionary({}), "a{sv}"},
      {BusValue::array("a{sv}", {BusValue::stringVariantDictionary({{"k", BusValue::boolean(false)}})}),
       "aa{sv}"},
      {BusValue(), ""},
  };
  for (const auto& [value, signature] : cases)
    EXPECT_EQ(value.signature(), signature);
  EXPECT_EQ(signatureOf({BusValue::string("a"), BusValue::stringVariantDictionary({})}), "sa{sv}");
}

TEST(BusValueTest, DictionaryEntriesWrapTheirValuesInVariants) {
  auto dictionary = BusValue::stringVariantDictionary({{"status", BusValue::int64(200)}});
  ASSERT_EQ(dictionary.children().size(), 1u);
  const auto& entry = dictionary.children().front();
  EXPECT_EQ(entry.type(), 'e');
  EXPECT_EQ(entry.children().at(0).asText(), "status");
  EXPECT_EQ(entry.children().at(1).type(), 'v');
  EXPECT_EQ(entry.children().at(1).children().at(0).asSigned(), 200);
}

}  // namespace
}  // namespace platform::ipc
