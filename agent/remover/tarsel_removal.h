#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The list, under the install prefix, of every file the installation put there: one path a line, relative to
// the prefix. The install step writes it; the removal program removes what it names and nothing else.
inline constexpr std::string_view kInstalledFilesList = "share/orvanta/installed-files";

// The entries of an installed-files list, each a relative path of plain names (no "." or "..", no empty part).
// None when any line is no such path: a list that was tampered with removes nothing.
std::optional<std::vector<std::filesystem::path>> parseInstalledFiles(std::string_view text);

// The install prefix of a removal program installed as <prefix>/libexec/orvanta/<name>; none in another layout.
std::optional<std::filesystem::path> installPrefixOf(const std::filesystem::path& program);

// The installed-files list under `prefix`, read without following a link. It must be a regular file that
// belongs to root or to the user running this and that nobody else may write.
std::optional<std::vector<std::filesystem::path>> readInstalledFiles(const std::filesystem::path& prefix,
                                                                     std::string* error = nullptr);

// Removes the listed files (or links, never their targets) under `prefix`, then the folders of the product
// (those with a part named "orvanta" below the prefix) that are left empty; a listed folder is refused, and
// nothing outside the prefix is reached. Entries already missing are no failure.
bool removeInstalledFiles(const std::filesystem::path& prefix,
                          const std::vector<std::filesystem::path>& entries,
                          std::string* error = nullptr);

// The root of the package manager's database that lists `program` as a file of `package`: the first folder,
// from the program's own upwards, whose var/lib/dpkg/info/<package>.list (a regular file of root or of the user
// running this, writable by nobody else) names the program's path below that folder. None when the files were
// installed without the package manager.
std::optional<std::filesystem::path> packageRootOf(const std::filesystem::path& program,
                                                   std::string_view package);

// The package manager's command that removes `package` installed under `root`.
std::vector<std::string> packageRemovalCommand(const std::filesystem::path& root, std::string_view package);

}  // namespace tarsel
