#pragma once

#include <filesystem>
#include <string>

namespace orvanta {

// The wrapper that runs a command where the user can watch it: a login bash reads the command file on its
// standard input, in a session of its own, its output shown and copied to the two files; its process id goes
// to `pidPath`; the cancel file stops its whole group and records 124; the exit code is written (no line end)
// after both copies have ended; the window then stays open at a login shell.
std::string makeTerminalRunScript(const std::filesystem::path& commandPath,
                                  const std::filesystem::path& exitCodePath,
                                  const std::filesystem::path& pidPath,
                                  const std::filesystem::path& cancelPath,
                                  const std::filesystem::path& stdoutPath,
                                  const std::filesystem::path& stderrPath);

}  // namespace orvanta
