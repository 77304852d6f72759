#include "client/ui/foundation/branding_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/file_io.h"
#include "base/path_utilities.h"
#include "client/logging/logging.h"

namespace orvanta {

namespace {

void warn(std::string message) {
  Logging::shared().logger().warning(BrandingCache::kLogComponent, std::move(message));
}

}  // namespace

BrandingCache& BrandingCache::shared() {
  static BrandingCache* instance = [] {
    std::optional<std::filesystem::path> file;
    if (auto folder = PathUtilities::sharedSupportDirectory())
      file = *folder / kFileName;
    return new BrandingCache(std::move(file));
  }();
  return *instance;
}

BrandingCache::BrandingCache(std::optional<std::filesystem::path> fileURL) : fileURL_(std::move(fileURL)) {
  load();
}

void BrandingCache::load() {
  if (!fileURL_)
    return;
  // No link is followed, and a fifo put in its place does not block the start.
  int fd = ::open(fileURL_->c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // A missing file is the normal first launch.
    if (errno != ENOENT)
      warn("Cannot open the branding cache: " + std::string(std::strerror(errno)));
    return;
  }
  struct stat info {};
  std::string bytes;
  bool usable = false;
  if (::fstat(fd, &info) != 0) {
    warn("Cannot inspect the branding cache: " + std::string(std::strerror(errno)));
  } else if (!S_ISREG(info.st_mode)) {
    warn("Branding cache ignored: not a regular file");
  } else if (info.st_uid != ::geteuid() && info.st_uid != 0) {
    warn("Branding cache ignored: owned by another user");
  } else if (static_cast<std::size_t>(info.st_size) > kMaxFileSize) {
    warn("Branding cache ignored: larger than " + std::to_string(kMaxFileSize) + " bytes");
  } else if (int error = file_io::readToEnd(fd, bytes, kMaxFileSize); error != 0) {
    warn("Cannot read the branding cache: " + std::string(std::strerror(error)));
  } else {
    usable = true;
  }
  ::close(fd);
  if (!usable)
    return;
  auto theme = BrandingTheme::fromJson(bytes);
  if (!theme) {
    warn("Branding cache ignored: not a branding document");
    return;
  }
  cached_ = std::move(*theme);
  written_ = true;
}

std::optional<BrandingTheme> BrandingCache::cachedTheme() const {
  std::lock_guard lock(mutex_);
  return cached_;
}

void BrandingCache::save(const BrandingTheme& theme) {
  std::lock_guard lock(mutex_);
  if (cached_ == theme && (written_ || !fileURL_))
    return;
  cached_ = theme;
  written_ = false;
  if (!fileURL_)
    return;
  auto bytes = theme.toJson();
  if (!bytes) {
    warn("Branding not cached: it cannot be written as JSON");
    return;
  }
  auto result = file_io::writeAtomically(*fileURL_, fileURL_->string() + ".XXXXXX", *bytes);
  if (result.outcome != file_io::AtomicWriteResult::Outcome::written) {
    warn("Cannot write the branding cache: " + std::string(std::strerror(result.error)));
    return;
  }
  written_ = true;
}

}  // namespace orvanta
