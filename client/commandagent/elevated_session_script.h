#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace orvanta {

// The script the terminal window runs for an elevated session: it asks the user for their password through
// sudo's own prompt and has sudo start a fixed root bash, which reads the root loop below on its standard
// input. The root loop serves the job files of the session folder until "stop" appears, the folder goes or
// the client process (`clientPID` started at `clientStartTime`) is gone. Commands reach it only as job files.
std::string makeElevatedSessionScript(const std::filesystem::path& sessionFolder,
                                      const std::string& sudoPath,
                                      pid_t clientPID,
                                      unsigned long long clientStartTime);

}  // namespace orvanta
