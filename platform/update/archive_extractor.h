#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "base/expected.h"

namespace platform::update {

// Unpacks an update archive (any format and compression libarchive reads) into `destination`, which must not
// exist yet. Only folders, regular files and links are taken; an entry with an absolute name or a ".." part,
// or a link that leads outside the destination, refuses the whole archive and leaves no destination behind.
// Files keep their owner's permissions, never set-id bits or group/other write. `progress` gets the fraction
// of the archive read so far. A refusal's error names the entry.
orvanta::Expected<void> extractArchive(const std::filesystem::path& archive,
                                       const std::filesystem::path& destination,
                                       const std::function<void(double)>& progress = {});

}  // namespace platform::update
