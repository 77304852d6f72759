#include "client/filetransfer/file_transfer_policy.h"

#include <gtest/gtest.h>

#include "client/filetransfer/auto_close_file_retention_policy.h"

namespace orvanta {
namespace {

TEST(FileTransferPolicyTest, TransferPolicyOnlyFromExactText) {
  struct Case {
    std::string_view raw;
    std::optional<FileTransferPolicy> policy;
  } cases[] = {{"disabled", FileTransferPolicy::disabled},
               {"full", FileTransferPolicy::full},
               {"push", FileTransferPolicy::push},
               {"pull", FileTransferPolicy::pull},
               {"FULL", std::nullopt},
               {"", std::nullopt},
               {" full", std::nullopt}};
  for (const auto& item : cases) {
    SCOPED_TRACE(item.raw);
    EXPECT_EQ(fileTransferPolicyFromRaw(item.raw), item.policy);
    if (item.policy)
      EXPECT_EQ(rawValue(*item.policy), item.raw);
  }
  EXPECT_EQ(fileTransferPolicyOrDisabled(std::nullopt), FileTransferPolicy::disabled);
  EXPECT_EQ(fileTransferPolicyOrDisabled("Full"), FileTransferPolicy::disabled);
  EXPECT_EQ(fileTransferPolicyOrDisabled("pull"), FileTransferPolicy::pull);
}

TEST(FileTransferPolicyTest, RetentionPolicyUnspecifiedIsTheEmptyText) {
  struct Case {
    std::string_view raw;
    std::optional<AutoCloseFileRetentionPolicy> policy;
  } cases[] = {{"", AutoCloseFileRetentionPolicy::unspecified},
               {"keep", AutoCloseFileRetentionPolicy::keep},
               {"delete", AutoCloseFileRetentionPolicy::delete_},
               {"unspecified", std::nullopt},
               {"Keep", std::nullopt},
               {"remove", std::nullopt}};
  for (const auto& item : cases) {
    SCOPED_TRACE(item.raw);
    EXPECT_EQ(autoCloseFileRetentionPolicyFromRaw(item.raw), item.policy);
    if (item.policy)
      EXPECT_EQ(rawValue(*item.policy), item.raw);
  }
}

}  // namespace
}  // namespace orvanta
