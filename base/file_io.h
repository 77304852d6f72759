#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

// Low-level file reading and writing shared by the settings, configuration and storage files: each caller
// opens and checks its file its own way and words its own errors; these do the loops that must not lose data.
namespace orvanta::file_io {

// Appends what `fd` holds up to its end to `out`, retrying interrupted reads. Returns 0, or the errno of the
// read that failed (`out` then keeps what came before it). A read that would take `out` past `limit` bytes
// ends the reading without error and is not appended.
int readToEnd(int fd, std::string& out, std::size_t limit = std::numeric_limits<std::size_t>::max());

// Writes all of `bytes`, continuing short writes and retrying interrupted ones. False with errno set when a
// write failed.
bool writeAll(int fd, std::string_view bytes);

// Flushes a folder so that a rename in it survives a crash. Errors are ignored: the data itself is flushed.
void syncDirectory(const std::filesystem::path& directory);

struct AtomicWriteResult {
  enum class Outcome {
    written,
    // The temporary file could not be made.
    notCreated,
    // Writing, flushing, closing or renaming failed; the temporary file is gone.
    failed,
    // `beforeRename` returned false; the flushed temporary file is left where it is.
    abandoned,
  };
  Outcome outcome = Outcome::written;
  int error = 0;  // the errno of notCreated and failed
};

// Replaces `target` so that a crash leaves either its old or its new contents: the bytes go to a new
// temporary file made from `temporaryPattern` (a path in the same folder ending in "XXXXXX"; created
// exclusively, mode 0600), which is flushed and renamed over `target`; then the folder is flushed. The rename
// replaces a link put at `target`, never follows it. `beforeRename` (optional) runs right before the rename.
AtomicWriteResult writeAtomically(const std::filesystem::path& target,
                                  std::string temporaryPattern,
                                  std::string_view bytes,
                                  const std::function<bool(const std::filesystem::path&)>& beforeRename = {});

}  // namespace orvanta::file_io
