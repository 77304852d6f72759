// The per-user settings file as found on disk: read a value, then change one (which rewrites the file or sets
// a damaged one aside).
#include "client/framework/storage/user_defaults.h"
#include "tests/fuzz/fuzz_support.h"

using namespace orvanta;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto folder = fuzz::privateFolder() / "defaults";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  fuzz::writeFile(folder / "defaults.json", fuzz::text(data, size));

  UserDefaults defaults(folder / "defaults.json");
  defaults.value("com.orvanta.support.deviceSigId");
  defaults.string("a");
  defaults.value("");
  fuzz::check(defaults.set("fuzz", 1), "a setting can always be stored");
  auto stored = defaults.value("fuzz");
  fuzz::check(stored && *stored == 1, "a stored setting reads back");
  return 0;
}
