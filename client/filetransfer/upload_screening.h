#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "client/filetransfer/events/scan_files_result.h"

namespace orvanta {

// Both limits are inclusive; characters are counted as the reader sees them.
inline constexpr std::int64_t kMaxUploadBytes = 2'000'000'000;
inline constexpr std::int64_t kMaxUploadNameCharacters = 100;

// The session's blocked extensions from its settings text: split at comma, semicolon, space, line feed and tab,
// trimmed, lower-cased, without empties or repeats. An entry written with a leading dot (".bat") stands for the
// extension without it: the list can only block more than its author wrote, never less.
std::vector<std::string> blockedExtensions(std::string_view blacklistText);

// The extension of a path's last component: the text after its last dot, lower-cased; empty without a dot.
std::string lowerCasedExtension(const std::filesystem::path& path);

// Screens the files the user picked: each is blocked for the first reason that applies, in the order
// extension, size, name length; a file without local path or size passes those checks.
ScanFilesResult scanFiles(const std::vector<FileItem>& files, std::string_view blacklistText);

}  // namespace orvanta
