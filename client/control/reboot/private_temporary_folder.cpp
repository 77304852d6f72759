#include "client/control/reboot/private_temporary_folder.h"

#include <stdlib.h>

#include <string>
#include <system_error>
#include <utility>

namespace orvanta {

std::optional<PrivateTemporaryFolder> PrivateTemporaryFolder::make() {
  std::error_code error;
  auto base = std::filesystem::temp_directory_path(error);
  if (error)
    base = "/tmp";
  std::string pattern = (base / "orvanta-relaunch-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr)
    return std::nullopt;
  return PrivateTemporaryFolder(pattern);
}

PrivateTemporaryFolder::PrivateTemporaryFolder(PrivateTemporaryFolder&& other) noexcept
    : path_(std::exchange(other.path_, {})) {}

PrivateTemporaryFolder& PrivateTemporaryFolder::operator=(PrivateTemporaryFolder&& other) noexcept {
  if (this != &other) {
    remove();
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

PrivateTemporaryFolder::~PrivateTemporaryFolder() {
  remove();
}

void PrivateTemporaryFolder::remove() {
  if (path_.empty())
    return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
  path_.clear();
}

}  // namespace orvanta
