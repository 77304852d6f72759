#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tarsel {

// Removal of the agent's files that never follows a symbolic link: every folder on the way is opened with
// O_NOFOLLOW from the root down, and entries are removed with unlinkat relative to their folder, so a link
// planted anywhere is removed as a link (or refused, on the way to the target) and never leads elsewhere.

// Whether `path` may be removed whole: absolute, normal (no "." or ".." parts), at least two levels deep and not
// one of the system's own folders.
bool removableFolder(const std::filesystem::path& path);

// Removes the folder `path` and everything in it. A missing folder is not an error. False (with `error`) when a
// folder on the way is a link, the folder is refused by `removableFolder`, or something could not be removed.
bool removeTree(const std::filesystem::path& path, std::string* error = nullptr);

// Removes the entries of the folder `folder` whose names start with `prefix` and end with `suffix` (files or
// links; a link is removed, not its target). A missing folder is not an error.
bool removeMatching(const std::filesystem::path& folder,
                    std::string_view prefix,
                    std::string_view suffix,
                    std::string* error = nullptr);

}  // namespace tarsel
