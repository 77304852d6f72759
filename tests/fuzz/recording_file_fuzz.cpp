// A recording file as another run of the recorder (or anything else) left it: the reader takes the whole
// text apart at the entry separators and reads every entry. What it keeps must write back and read again to
// the same records, and every left-out entry is reported with a reason.
//
// Wiring: orvanta_fuzz(recording_file SOURCES recording_file_fuzz.cpp DEPS kestrix_service)
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "recorder/service/recording_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto contents = kestrix::parseRecordingFile(text);
  for (const auto& problem : contents.problems)
    if (problem.empty())
      std::abort();

  if (contents.records.empty())
    return 0;
  std::string written;
  for (const auto& record : contents.records) {
    written += kestrix::recordingFileEntry(record);
    written += ",\n";
  }
  auto again = kestrix::parseRecordingFile(written);
  if (!again.problems.empty() || again.records != contents.records)
    std::abort();
  return 0;
}
