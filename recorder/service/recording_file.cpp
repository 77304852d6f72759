#include "recorder/service/recording_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/file_io.h"
#include "base/log/log.h"

namespace kestrix {

namespace {

constexpr std::string_view kRecordingFileComponent = "Recording File";
constexpr std::string_view kSeparator = ",\n";

void logError(const std::string& message) {
  platform::log(platform::LogLevel::error, kRecordingFileComponent, message);
}

std::string errorText(int code) {
  return std::strerror(code);
}

}  // namespace

RecordingFileContents parseRecordingFile(std::string_view text) {
  RecordingFileContents contents;
  if (text.size() >= kSeparator.size() && text.substr(text.size() - kSeparator.size()) == kSeparator)
    text.remove_suffix(kSeparator.size());
  std::size_t index = 0;
  for (;;) {
    auto end = text.find(kSeparator);
    auto piece = text.substr(0, end);
    ++index;
    auto decoded = decodeFileEntry(piece);
    switch (decoded.outcome) {
      case FileEntryDecoding::Outcome::record:
        contents.records.push_back(std::move(*decoded.record));
        break;
      case FileEntryDecoding::Outcome::skipped:
        if (!decoded.message.empty())
          contents.problems.push_back("Entry " + std::to_string(index) + " skipped: " + decoded.message);
        break;
      case FileEntryDecoding::Outcome::failed:
        contents.problems.push_back("Could not parse serialized event " + std::to_string(index) + ": " +
                                    decoded.message);
        break;
    }
    if (end == std::string_view::npos)
      break;
    text.remove_prefix(end + kSeparator.size());
  }
  return contents;
}

std::string recordingFileEntry(const OVLogEvent& record) {
  const auto* system = std::get_if<OVSystemLogEvent>(&record.value());
  if (system == nullptr)
    return encodeFileEntry(record);
  auto form = system->toFileForm();
  form["eventType"] = system->type == "Application" ? "Application" : "System";
  return form.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

RecordingFile::RecordingFile(std::filesystem::path path) : path_(std::move(path)) {}

std::filesystem::path RecordingFile::standardPath() {
  std::filesystem::path cache;
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/')
    cache = xdg;
  else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
    cache = std::filesystem::path(home) / ".cache";
  else
    cache = "/tmp";
  return cache / "com.kelvane.Kestrix" / "slog.json";
}

bool RecordingFile::ensureFolder() const {
  const auto folder = path_.parent_path();
  std::error_code ignored;
  std::filesystem::create_directories(folder.parent_path(), ignored);
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    logError("Cannot make the folder " + folder.string() + ": " + errorText(errno));
    return false;
  }
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0) {
    logError("Cannot read the folder " + folder.string() + ": " + errorText(errno));
    return false;
  }
  if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
    logError("Not using " + folder.string() + ": it is not a folder of ours");
    return false;
  }
  if ((info.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) {
    logError("Not using " + folder.string() + ": others may enter it");
    return false;
  }
  return true;
}

bool RecordingFile::append(const OVLogEvent& record) {
  if (!ensureFolder())
    return false;
  int fd = open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    logError("OVLogging service error. File not created. (" + errorText(errno) + ")");
    return false;
  }
  std::string entry = recordingFileEntry(record);
  entry += kSeparator;
  bool written = orvanta::file_io::writeAll(fd, entry);
  int error = errno;
  close(fd);
  if (!written)
    logError("Cannot write to the recording file: " + errorText(error));
  return written;
}

bool RecordingFile::rewrite(const std::vector<OVLogEvent>& records) {
  if (records.empty())
    return remove();
  if (!ensureFolder())
    return false;
  std::string text;
  for (const auto& record : records) {
    text += recordingFileEntry(record);
    text += kSeparator;
  }
  auto result = orvanta::file_io::writeAtomically(path_, path_.string() + ".XXXXXX", text);
  if (result.outcome != orvanta::file_io::AtomicWriteResult::Outcome::written) {
    logError("Cannot rewrite the recording file: " + errorText(result.error));
    return false;
  }
  return true;
}

bool RecordingFile::remove() {
  if (unlink(path_.c_str()) != 0 && errno != ENOENT) {
    logError("Could not delete log file: " + errorText(errno));
    return false;
  }
  return true;
}

std::optional<std::string> RecordingFile::read() const {
  int fd = open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT)
      logError("OVLogging service error (previousSessionAvailable): " + errorText(errno));
    return std::nullopt;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    logError("OVLogging service error (previousSessionAvailable): not a regular file");
    return std::nullopt;
  }
  std::string text;
  int error = orvanta::file_io::readToEnd(fd, text, kMaxReadBytes);
  close(fd);
  if (error != 0) {
    logError("OVLogging service error (previousSessionAvailable): " + errorText(error));
    return std::nullopt;
  }
  if (static_cast<std::size_t>(info.st_size) > kMaxReadBytes)
    logError("The recording file is larger than " + std::to_string(kMaxReadBytes) +
             " bytes; only its beginning is read back");
  return text;
}

}  // namespace kestrix
