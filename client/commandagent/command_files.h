#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The private files of command runs. Folders are made by mkdtemp, mode 0700, under $XDG_RUNTIME_DIR (else
// $TMPDIR, else /tmp); files are opened without following links.
namespace orvanta::command_files {

// The base folder of private folders: the first of $XDG_RUNTIME_DIR, $TMPDIR (absolute paths only), /tmp.
std::filesystem::path baseFolder();

// A new folder "<prefix><random>" in the base folder, mode 0700; none with `error` set on failure.
std::optional<std::filesystem::path> makePrivateFolder(std::string_view prefix, std::string& error);

// Replaces `path` in one step by a file holding `data` with `mode`: written to a fresh name beside it
// (created exclusively) and renamed over it, so a link at `path` is replaced, never followed.
bool writeAtomically(const std::filesystem::path& path,
                     std::string_view data,
                     mode_t mode,
                     std::string& error);

// Creates an empty file (mode 0600), failing when anything is at the name already.
bool createEmpty(const std::filesystem::path& path, std::string& error);

// Opens for writing from the start of the file, creating it (0600), never through a link. -1 with `error`.
int openForWriting(const std::filesystem::path& path, std::string& error);

// Opens for reading, never through a link. -1 when it cannot.
int openForReading(const std::filesystem::path& path);

// Whether something is at the name (a link counts, and is not followed).
bool exists(const std::filesystem::path& path);

// The whole file (at most `limit` bytes), none when it cannot be read.
std::optional<std::string> readSmallFile(const std::filesystem::path& path, std::size_t limit = 4096);

// A decimal signed 32-bit number after trimming white space and line ends (a leading + or - allowed); none
// when the file is missing or holds anything else.
std::optional<std::int32_t> readPIDFile(const std::filesystem::path& path);
std::optional<std::int64_t> readInt64File(const std::filesystem::path& path);

// Parses a trimmed decimal number as readPIDFile does.
std::optional<std::int64_t> parseDecimal(std::string_view text);

// Removes a folder and what it holds; errors are ignored.
void removeFolder(const std::filesystem::path& path);

// A new random UUID in upper-case text form with hyphens.
std::string newUpperCaseUUID();

}  // namespace orvanta::command_files
