#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta {

// Why a transfer failed. Two errors are equal when they are the same kind and, for a rejection, carry the same
// reason. `downloadTooLarge`: the server sent more than the file's offered size (or, for a file offered without
// a size, more than any received file may hold); nothing of it was kept.
struct FileItemError {
  enum class Kind {
    uploadRejected,
    uploadFailed,
    downloadFailed,
    suspiciousRequest,
    fileDoesNotExist,
    downloadTooLarge,
  };

  Kind kind = Kind::uploadFailed;
  // The back end's text for a rejected upload; empty for the other kinds.
  std::string reason;

  static FileItemError uploadRejected(std::string reason) {
    return {Kind::uploadRejected, std::move(reason)};
  }
  static FileItemError of(Kind kind) { return {kind, {}}; }

  bool operator==(const FileItemError& other) const {
    return kind == other.kind && (kind != Kind::uploadRejected || reason == other.reason);
  }
};

// Where one transfer stands. Two statuses are equal when they are the same kind and carry equal values (a
// progress of NaN equals nothing).
struct FileItemStatus {
  enum class Kind { progress, error, ready, done, requestDownload, canceled };

  Kind kind = Kind::ready;
  double progress = 0;  // fraction done, for `progress`
  FileItemError error;  // for `error`

  static FileItemStatus ofProgress(double value) { return {Kind::progress, value, {}}; }
  static FileItemStatus ofError(FileItemError error) { return {Kind::error, 0, std::move(error)}; }
  static FileItemStatus of(Kind kind) { return {kind, 0, {}}; }

  bool operator==(const FileItemStatus& other) const;
};

// One file of the session: offered by the technician, received, or picked by the user to send.
struct FileItem {
  enum class FileType { upload, download };

  struct Uploader {
    enum class Type { agent, user };

    std::string id;
    std::string name;
    Type type = Type::agent;

    bool operator==(const Uploader&) const = default;
  };

  // Upper-case UUID text, new for every record made.
  std::string id;
  // Seconds since 1970-01-01 UTC; may carry milliseconds as a fraction.
  double date = 0;
  std::string name;
  std::optional<std::string> serverName;
  std::optional<std::int64_t> size;
  FileType type = FileType::download;
  FileItemStatus status;
  std::optional<std::filesystem::path> localFilePath;
  Uploader uploader;

  // Finds a file again after its list was rebuilt (new ids): the name followed by the date's whole seconds in
  // UTC, "report.pdf2023-11-14 22:13:20 +0000". Stored across runs, so it never depends on the time zone.
  std::string matchKey() const;

  // Records are the same file when id and server name agree; the other fields are its state.
  bool operator==(const FileItem& other) const { return id == other.id && serverName == other.serverName; }
  // Every field equal: what a change of the list is judged by.
  bool sameRecord(const FileItem& other) const;

  std::string description() const;
};

// A new random version-4 UUID in upper-case text.
std::string newFileItemId();

std::string_view rawValue(FileItem::Uploader::Type type);
// Only the exact texts "agent" and "user".
std::optional<FileItem::Uploader::Type> uploaderTypeFromRaw(std::string_view raw);

// The standard text of a date: "2023-11-14 22:13:20 +0000" (UTC, whole seconds).
std::string standardDateText(double secondsSince1970);

}  // namespace orvanta
