#include "client/logging/applogger/file_output_delegate.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace orvanta {
namespace {

class FileDescriptor final {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

FileOutputDelegate::FileOutputDelegate(std::optional<std::filesystem::path> fileURL,
                                       LogEntryFormatter logFormatter,
                                       std::shared_ptr<SystemLog> systemLog)
    : AdjustableOutput(std::move(logFormatter), LoggingCadence::periodic), fileURL_(std::move(fileURL)) {
  if (!systemLog)
    systemLog = SystemLog::platform();
  osLogger_ = systemLog->handle(SystemLog::programIdentifier(), "FileLogging");
}

FileOutputDelegate::~FileOutputDelegate() {
  loggingQueue_.sync([] {});
}

std::optional<std::filesystem::path> FileOutputDelegate::fileURL() const {
  std::lock_guard lock(mutex_);
  return fileURL_;
}

void FileOutputDelegate::setFileURL(std::optional<std::filesystem::path> fileURL) {
  std::lock_guard lock(mutex_);
  fileURL_ = std::move(fileURL);
}

void FileOutputDelegate::batchCallback(std::vector<LogEntry> entries) {
  // An output that takes entries as they come is handed one entry at a time, faster than one open, write
  // and close of the file each: the entries wait in one list, and one write takes every entry that came
  // while the previous write ran.
  {
    std::lock_guard lock(pendingMutex_);
    const bool writeQueued = !pending_.empty();
    pending_.insert(pending_.end(), std::make_move_iterator(entries.begin()),
                    std::make_move_iterator(entries.end()));
    if (writeQueued)
      return;
    if (pending_.empty()) {
      // An empty batch still opens the file, as a write of nothing does.
      loggingQueue_.async([this] { write({}); });
      return;
    }
  }
  loggingQueue_.async([this] { writePending(); });
}

void FileOutputDelegate::writePending() {
  std::vector<LogEntry> entries;
  {
    std::lock_guard lock(pendingMutex_);
    entries.swap(pending_);
  }
  if (!entries.empty())
    write(entries);
}

void FileOutputDelegate::waitUntilWritten() {
  loggingQueue_.sync([] {});
}

void FileOutputDelegate::batchRecords(std::shared_ptr<const LogRecordBatch> batch, LoggerVerbosity level) {
  loggingQueue_.async([this, batch = std::move(batch), level] {
    // Entries handed over one by one before this batch go first.
    writePending();
    writeText([&](auto&& add) {
      LogEntryFormatter formatter = logFormatter();
      batch->forEach([&](const LogRecordView& record) {
        if (admits(level, record.verbosity))
          add(formatter, record);
      });
    });
  });
}

void FileOutputDelegate::write(const std::vector<LogEntry>& entries) {
  writeText([&](auto&& add) {
    LogEntryFormatter formatter = logFormatter();
    for (const LogEntry& entry : entries)
      add(formatter, entry);
  });
}

template <typename Fill>
void FileOutputDelegate::writeText(Fill&& fill) {
  auto path = fileURL();
  if (!path || path->empty()) {
    osLogger_->write(SystemLogType::error, "Failed to create output stream.");
    return;
  }

  // O_NONBLOCK keeps a FIFO planted at the path from blocking the writer; only regular files are written.
  FileDescriptor file(
      ::open(path->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600));
  struct stat status {};
  if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    osLogger_->write(SystemLogType::error, "Unable to open file: " + path->string());
    return;
  }

  // The text goes out in pieces of a bounded size, so a large batch needs no text of its whole size. A short
  // write is continued from where it stopped, so a batch is never cut off while the disk takes data; after a
  // failed write the rest of the batch is dropped.
  constexpr std::size_t kPiece = 256 * 1024;
  bool failed = false;
  std::string text;
  text.reserve(kPiece + 4096);
  auto writeOut = [&] {
    const char* data = text.data();
    std::size_t remaining = text.size();
    while (remaining > 0 && !failed) {
      ssize_t written = ::write(file.get(), data, remaining);
      if (written < 0) {
        if (errno == EINTR || errno == EAGAIN)
          continue;
        osLogger_->write(SystemLogType::error,
                         std::string("Failed to write log entries to file: ") + std::strerror(errno));
        failed = true;
        break;
      }
      data += written;
      remaining -= static_cast<std::size_t>(written);
    }
    text.clear();
  };
  fill([&](const LogEntryFormatter& formatter, const auto& record) {
    if (failed)
      return;
    formatter.formatTo(record, text);
    text += '\n';
    if (text.size() >= kPiece)
      writeOut();
  });
  writeOut();
}

}  // namespace orvanta
