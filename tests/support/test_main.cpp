#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "base/process_end.h"

namespace {

// Points the variable at a fresh folder under the test's temporary root unless the caller already set it.
void useTemporaryFolder(const char* variable, const std::filesystem::path& root, const char* name) {
  if (std::getenv(variable) != nullptr)
    return;
  auto folder = root / name;
  std::filesystem::create_directories(folder);
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  setenv(variable, folder.c_str(), 1);
}

}  // namespace

int main(int argc, char** argv) {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvanta-test-XXXXXX").string();
  std::filesystem::path base;
  if (char* root = mkdtemp(pattern.data())) {
    base = root;
    useTemporaryFolder("ORVANTA_SHARED_BASE", base, "shared");
    useTemporaryFolder("XDG_CONFIG_HOME", base, "config");
    useTemporaryFolder("XDG_CACHE_HOME", base, "cache");
  }
  testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  orvanta::runProcessEndWork();
  // Only the folder this process made goes; a child re-run of the binary makes and removes its own.
  if (!base.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(base, ignored);
  }
  return result;
}
