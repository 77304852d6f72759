#pragma once

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>

#include "client/framework/models/branding_theme.h"

namespace orvanta {

// Keeps the last session branding in "brandingCache.json" in the shared support folder, so the next launch
// shows the same name, colours and logo from its first window on.
//
// The file is replaced as a whole: the new contents go to a new file (0600) in the same folder that is then
// renamed over the old one, so a link planted at the name is replaced, never followed. At start a file that
// is not a regular file owned by this user (or root), is larger than `kMaxFileSize` or does not decode is
// ignored with a warning. A save counts only once written: after a failed write the same theme is written
// again at the next save.
//
// One lock serialises every access after construction; callers enter it synchronously from any thread.
class BrandingCache final {
 public:
  static constexpr std::string_view kFileName = "brandingCache.json";
  static constexpr std::string_view kLogComponent = "Branding Cache";
  // Far above any real logo; a bigger file is not read at all.
  static constexpr std::size_t kMaxFileSize = 16 * 1024 * 1024;

  // The process's cache on the shared support folder, made on first use from any thread, exactly once.
  static BrandingCache& shared();

  // Reads `fileURL` at once; without a file location the cache lives in memory only.
  explicit BrandingCache(std::optional<std::filesystem::path> fileURL);

  BrandingCache(const BrandingCache&) = delete;
  BrandingCache& operator=(const BrandingCache&) = delete;

  // The theme last read from the file or last saved.
  std::optional<BrandingTheme> cachedTheme() const;

  // Remembers `theme` and writes it unless it is the theme already written.
  void save(const BrandingTheme& theme);

  const std::optional<std::filesystem::path>& fileURL() const { return fileURL_; }

 private:
  void load();

  mutable std::mutex mutex_;
  const std::optional<std::filesystem::path> fileURL_;
  std::optional<BrandingTheme> cached_;
  // Whether the file holds `cached_`.
  bool written_ = false;
};

}  // namespace orvanta
