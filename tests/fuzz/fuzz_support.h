#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

// Helpers shared by the fuzz harnesses of this folder.
namespace orvanta::fuzz {

// For harnesses whose code touches files or logs; call it from `LLVMFuzzerInitialize`. Points the shared
// support folder and the per-user settings and cache folders into `privateFolder()`, so nothing the harness
// runs touches the machine's real ones, and turns the application logger off: a log line per input would only
// slow the run (and buffered lines look like a leak to the fuzzer's per-input leak check).
void initialize();

// A private folder for the run: $ORVANTA_FUZZ_FOLDER when set (run_fuzzer makes and removes one), else a new
// folder in /dev/shm (so file writes cost little) removed at a normal exit.
const std::filesystem::path& privateFolder();

// Replaces the file at `path` with `bytes` (mode 0600).
void writeFile(const std::filesystem::path& path, std::string_view bytes);

// The input as text.
inline std::string_view text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Ends the run with a message when a property the harness checks does not hold (libFuzzer keeps the input).
void check(bool condition, const char* what);

}  // namespace orvanta::fuzz
