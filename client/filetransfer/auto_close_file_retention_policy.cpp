#include "client/filetransfer/auto_close_file_retention_policy.h"

#include <array>

namespace orvanta {

namespace {
constexpr std::array<std::string_view, 3> kRaw = {"", "keep", "delete"};
}

std::string_view rawValue(AutoCloseFileRetentionPolicy policy) {
  return kRaw[static_cast<std::size_t>(policy)];
}

std::optional<AutoCloseFileRetentionPolicy> autoCloseFileRetentionPolicyFromRaw(std::string_view raw) {
  for (std::size_t index = 0; index < kRaw.size(); ++index) {
    if (kRaw[index] == raw)
      return static_cast<AutoCloseFileRetentionPolicy>(index);
  }
  return std::nullopt;
}

}  // namespace orvanta
