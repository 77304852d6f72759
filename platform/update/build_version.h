#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::update {

// An installation tree names its own build in a file at its top ("build-version": the build version, one
// line), so that an update archive carries its version inside the signed bytes rather than in the feed.
inline constexpr std::string_view kBuildVersionFileName = "build-version";

// The build version `tree` carries: the first line of its version file, when that is a regular file (not a
// link) of at most 64 bytes whose line holds only letters, digits, ".", "-" and "+". Nothing otherwise.
std::optional<std::string> readBuildVersion(const std::filesystem::path& tree);

// Why an unpacked update must not replace the running build, or nothing when it may: its own version is
// missing or not newer than `runningBuild`. A feed can claim any version; only the archive's own counts.
std::optional<std::string> refuseNotNewerBuild(const std::filesystem::path& tree,
                                               std::string_view runningBuild);

}  // namespace platform::update
