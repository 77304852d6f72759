#pragma once

#include <filesystem>
#include <optional>

namespace orvanta {

// A folder only this process's user may enter (mkdtemp, 0700) in the system's temporary folder, removed with
// everything in it when the object goes.
class PrivateTemporaryFolder final {
 public:
  // Nothing when the folder could not be made.
  static std::optional<PrivateTemporaryFolder> make();

  PrivateTemporaryFolder(PrivateTemporaryFolder&& other) noexcept;
  PrivateTemporaryFolder& operator=(PrivateTemporaryFolder&& other) noexcept;
  ~PrivateTemporaryFolder();

  const std::filesystem::path& path() const { return path_; }

 private:
  explicit PrivateTemporaryFolder(std::filesystem::path path) : path_(std::move(path)) {}
  void remove();

  std::filesystem::path path_;
};

}  // namespace orvanta
