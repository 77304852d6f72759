#include <execinfo.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "base/exception_message.h"
#include "base/process_end.h"
#include "base/qt_helper_threads.h"

// Present only in programs built with a sanitizer, whose unwinder also reads frames without frame pointers.
extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

namespace {

// A std::terminate with no exception (a std::thread destroyed while joinable, say) prints only one line by
// default: this adds the stack that led there, so a failure seen once in a loaded run names its place.
[[noreturn]] void terminateWithStack() {
  std::string what = "without an active exception";
  if (const auto current = std::current_exception()) {
    const auto message = orvanta::exceptionMessage(current);
    what = message ? "after an exception: " + *message : "after an exception of unknown type";
  }
  std::fprintf(stderr, "std::terminate called %s; stack:\n", what.c_str());
  std::fflush(stderr);
  if (__sanitizer_print_stack_trace != nullptr) {
    __sanitizer_print_stack_trace();
  } else {
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
  }
  std::abort();
}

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
  std::set_terminate(terminateWithStack);
  orvanta::awaitQtHelperThreadsAtExit();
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
