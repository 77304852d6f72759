#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "recorder/records/ov_log_event.h"

namespace kestrix {

// What a recording file held: its records in order, and one line for every entry that was left out.
struct RecordingFileContents {
  std::vector<OVLogEvent> records;
  std::vector<std::string> problems;
};

// Reads the text of a recording file: entries separated by ",\n" (the last one followed by it too). An entry
// that is not JSON, names no kind or the kind "Unknown" is left out; an entry that names a kind but cannot be
// read as one is left out with a line naming the field. Never throws.
RecordingFileContents parseRecordingFile(std::string_view text);

// One entry of the file. A system record's own form names no kind; here it carries its kind ("System", or
// "Application" when that is its type) so that a rewritten file reads back the same records.
std::string recordingFileEntry(const OVLogEvent& record);

// The recording file "slog.json": every record of the pending list, one entry each, so that a recording
// survives a restart of the recorder. It lives in a folder of the user's cache that only the user may enter
// (made 0700; refused when it is a link or belongs to someone else) and is opened without following links,
// mode 0600. Failures are logged and reported; the caller keeps its records in memory regardless.
// Not thread-safe: the recording service uses it under its lock.
class RecordingFile final {
 public:
  // Beyond this size the rest of a file is not read back.
  static constexpr std::size_t kMaxReadBytes = 64 * 1024 * 1024;

  explicit RecordingFile(std::filesystem::path path);
  // $XDG_CACHE_HOME (or ~/.cache) /com.kelvane.Kestrix/slog.json.
  static std::filesystem::path standardPath();

  const std::filesystem::path& path() const { return path_; }

  // Appends one entry and its separator at the end, creating the file when it is missing.
  bool append(const OVLogEvent& record);
  // Replaces the file by the entries of `records` (atomically); no records remove the file.
  bool rewrite(const std::vector<OVLogEvent>& records);
  // Removes the file; true when it is gone (also when there was none).
  bool remove();
  // The file's text; nothing when there is no file or it cannot be read (logged).
  std::optional<std::string> read() const;

 private:
  bool ensureFolder() const;

  std::filesystem::path path_;
};

}  // namespace kestrix
