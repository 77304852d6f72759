#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "client/commandagent/output_file_reader.h"

namespace orvanta {

// One root job of an elevated session: files "<fileName>.<suffix>" in the session folder and an empty
// "queue/<fileName>.job" that hands it to the root loop.
class ElevatedJob final {
 public:
  ElevatedJob(std::filesystem::path sessionURL, std::string fileName);

  const std::filesystem::path& sessionURL() const { return sessionURL_; }
  const std::string& fileName() const { return fileName_; }
  std::filesystem::path file(const std::string& suffix) const;

  // Writes the command and the empty output files, then queues the job. Gives the failure text, if any.
  std::optional<std::string> submit(const std::string& command);
  // Asks the root loop to stop the job; errors are ignored.
  void requestCancel() const;
  // The job's standard output and standard error so far (read incrementally, bounded).
  std::pair<std::string, std::string> readOutput();
  // Removes the job's files; errors are ignored.
  void removeFiles() const;

 private:
  std::filesystem::path sessionURL_;
  std::string fileName_;
  OutputFileReader stdout_;
  OutputFileReader stderr_;
};

}  // namespace orvanta
