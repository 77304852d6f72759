// The storage service's two files as found on disk at start-up. The input is the application file, then a NUL
// byte and the session file (no NUL: no session file). The service loads both, writes them back and answers.
#include <string>

#include "client/framework/storage/the_storage_service.h"
#include "tests/fuzz/fuzz_support.h"

using namespace orvanta;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto input = fuzz::text(data, size);
  const auto folder = fuzz::privateFolder() / "storage";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const auto split = input.find('\0');
  fuzz::writeFile(folder / "appStorage.json", input.substr(0, split));
  if (split != std::string_view::npos)
    fuzz::writeFile(folder / "sessionStorage.json", input.substr(split + 1));

  TheStorageService::Options options;
  options.directory = folder;
  TheStorageService storage("appStorage.json", "sessionStorage.json", options);
  auto version = storage.appStorageJSON("version");
  fuzz::check(version && *version == TheStorageService::kVersion, "the application store has its version");
  storage.appStorageJSON("key");
  storage.sessionValueJSONText("session", "key");
  storage.setAppStorageJSON("key", nlohmann::json::array({1, "two"}));
  return 0;
}
