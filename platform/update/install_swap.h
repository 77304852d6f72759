#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"

namespace platform::update {

// Replaces the install folder with a copy of the staged one so that the folder is always either wholly old or
// wholly new: the copy is made beside the install folder, the two are exchanged in one rename, then the old
// tree is removed. A missing install folder is simply created from the copy.
orvanta::Expected<void> swapInstallFolder(const std::filesystem::path& staged,
                                          const std::filesystem::path& installFolder);

// Whether this process may replace the install folder itself; otherwise the swap runs through pkexec.
bool canReplaceInstallFolder(const std::filesystem::path& installFolder);

// The argument vector that has the install helper install a signed archive as root through pkexec (never a
// shell). The helper takes no path: it reads the archive from its standard input and installs into the
// folder it was built for.
std::vector<std::string> privilegedInstallArguments(const std::filesystem::path& installHelper,
                                                    std::string_view signatureBase64);

// Runs a program from an argument vector and waits for it; true when it exited with status 0. When
// `standardInput` is an open descriptor, the program reads from it.
bool runAndWait(const std::vector<std::string>& arguments, int standardInput = -1);

}  // namespace platform::update
