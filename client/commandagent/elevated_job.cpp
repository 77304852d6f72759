#include "client/commandagent/elevated_job.h"

#include <unistd.h>

#include "client/commandagent/command_files.h"
#include "client/commandagent/shell_utils.h"

namespace orvanta {

ElevatedJob::ElevatedJob(std::filesystem::path sessionURL, std::string fileName)
    : sessionURL_(std::move(sessionURL)),
      fileName_(std::move(fileName)),
      stdout_(file("stdout")),
      stderr_(file("stderr")) {}

std::filesystem::path ElevatedJob::file(const std::string& suffix) const {
  return sessionURL_ / (fileName_ + "." + suffix);
}

std::optional<std::string> ElevatedJob::submit(const std::string& command) {
  std::string error;
  if (!command_files::writeAtomically(file("cmd"), ShellUtils::commandFileData(command), 0600, error))
    return error;
  std::string ignored;
  if (!command_files::createEmpty(file("stdout"), ignored) ||
      !command_files::createEmpty(file("stderr"), ignored))
    return std::string("Could not create elevated AI agent capture files.");
  if (!command_files::writeAtomically(sessionURL_ / "queue" / (fileName_ + ".job"), "", 0600, error))
    return error;
  return std::nullopt;
}

void ElevatedJob::requestCancel() const {
  std::string ignored;
  command_files::writeAtomically(file("cancel"), "", 0600, ignored);
}

std::pair<std::string, std::string> ElevatedJob::readOutput() {
  stdout_.poll();
  stderr_.poll();
  return {stdout_.text(), stderr_.text()};
}

void ElevatedJob::removeFiles() const {
  for (const char* suffix : {"cmd", "stdout", "stderr", "exit", "done", "cancel"})
    ::unlink(file(suffix).c_str());
  ::unlink((sessionURL_ / "queue" / (fileName_ + ".job")).c_str());
}

}  // namespace orvanta
