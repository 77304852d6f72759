// Recording-file entries come back from disk after a crash or from another process's run: any bytes must give
// a record, a skip or a reported failure, never a crash. A decoded record must survive its own encoding
// unchanged (a system record's own form names no kind, so it is not read back alone).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "recorder/records/ov_log_event.h"
#include "recorder/records/ov_log_event_reducer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto decoding = kestrix::decodeFileEntry(text);
  if (!decoding.record)
    return 0;
  if (!std::holds_alternative<kestrix::OVSystemLogEvent>(decoding.record->value())) {
    auto again = kestrix::decodeFileEntry(kestrix::encodeFileEntry(*decoding.record));
    if (!again.record || !(*again.record == *decoding.record))
      std::abort();
  }
  auto reduced = kestrix::OVLogEventReducer::reduce({*decoding.record, *decoding.record});
  (void)kestrix::makeChunk(reduced);
  return 0;
}
