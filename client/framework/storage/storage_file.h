#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

// One file of the storage service, read and written only in ways that cannot lose it or be turned against it:
// - a file that is a symbolic link, not a regular file, or owned by another user is neither read nor written;
// - a write goes to a new temporary file in the same folder (mode 0600), is flushed, and is then renamed over
//   the old file, so a crash leaves either the old or the new contents, never a truncated file;
// - an undecodable file can be kept aside as "<name>.corrupt" before it is replaced.
// Not thread-safe: the storage service touches its files only on its own queue.
class StorageFile final {
 public:
  enum class Status {
    ok,
    missing,
    // Symbolic link, not a regular file, or owned by another user; `detail` says which.
    refused,
    // Any other error; `detail` holds the system's description.
    failed,
  };

  struct ReadResult {
    Status status = Status::missing;
    std::string bytes;
    std::string detail;
  };

  struct WriteResult {
    Status status = Status::ok;
    std::string detail;
  };

  // Runs after the temporary file has been written and flushed, right before it is renamed over the file.
  // Returning false abandons the write at that point, leaving everything as a crash there would: tests use
  // it.
  using BeforeRename = std::function<bool(const std::filesystem::path& temporary)>;

  explicit StorageFile(std::filesystem::path path, BeforeRename beforeRename = {});

  const std::filesystem::path& path() const { return path_; }
  std::string name() const { return path_.filename().string(); }

  ReadResult read() const;
  WriteResult write(std::string_view bytes) const;

  // Renames the file to "<name>.corrupt" in the same folder, replacing an earlier one.
  WriteResult keepAsCorrupt() const;

  // Why the file at the path may not be used, or empty when it may (a missing file may be).
  std::string refusalReason() const;

 private:
  std::filesystem::path path_;
  BeforeRename beforeRename_;
};

}  // namespace orvanta
